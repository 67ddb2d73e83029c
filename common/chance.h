#pragma once

#include <QtGlobal>
#include <random>

// The programs' one source of random draws. Seeded once: reseeding from the clock before each shuffle could
// restart the same sequence and give two lists of equal length equal orders. Tests seed it themselves.
class Chance {
public:
    explicit Chance(quint64 seed) : m_engine(seed) {}
    // Seeded from the system's entropy source and the clock.
    static Chance fromEntropy();

    // A uniform whole number in 0 .. n - 1 (n >= 1).
    qsizetype below(qsizetype n);
    // A uniform draw in [0, 1) with 24 bits of precision, as a 4-byte float has.
    float unit();

private:
    std::mt19937_64 m_engine;
};
