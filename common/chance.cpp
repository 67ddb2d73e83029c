/*
 * Holds the random engine's seeding from entropy and its two kinds of draw.
 */
#include "common/chance.h"

#include <chrono>

Chance Chance::fromEntropy() {
    std::random_device device;
    const auto now = static_cast<quint64>(std::chrono::steady_clock::now().time_since_epoch().count());
    return Chance((quint64(device()) << 32 ^ device()) ^ now);
}

qsizetype Chance::below(qsizetype n) { return std::uniform_int_distribution<qsizetype>(0, n - 1)(m_engine); }

// Top 24 bits over 2^24: the largest draw is (2^24 - 1) / 2^24, below 1.
float Chance::unit() { return float(m_engine() >> 40) / float(1 << 24); }
