/*
 * Tests file names against a ";"-separated list of wildcard patterns, ignoring case. The
 * constructor splits, trims and case-folds each part once. Each part becomes either a plain suffix
 * or a general pattern. matches() first checks the match-all flag, then compares suffixes, then
 * runs the backtracking matcher. The name is folded one character at a time while it is compared,
 * so only the patterns are stored folded.
 */
#include "common/wildcard.h"

#include "common/asciifold.h"

namespace {

// Folds one UTF-16 unit, with ASCII through foldAscii and everything else through Unicode case
// folding, so patterns and names fold the same way.
inline QChar fold(QChar c) {
    if (c.unicode() < 128) return QChar(foldAscii(c.unicode()));
    return c.toCaseFolded();
}

// Greedy match with one backtrack point for the last "*": linear in practice, never exponential.
bool matchOne(QStringView pattern, QStringView name) {
    // starP is the last "*" seen and starN is the name position it has absorbed up to. On a
    // mismatch the star takes one more character. For "a*c" on "abbc", the star absorbs both b's,
    // then "c" matches and the match succeeds.
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

}  // namespace

Wildcard::Wildcard(const QString& pattern) {
    for (const QString& part : pattern.split(u';')) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty()) continue;
        // "*" and "*.*" still fall through to the lists; the flag alone makes every name match.
        if (trimmed == u"*.*" || trimmed == u"*") m_matchesAll = true;
        QString folded;
        folded.reserve(trimmed.size());
        for (QChar c : trimmed) folded += c == u'*' || c == u'?' ? c : fold(c);
        // The common "*.ext" is a plain comparison of the name's end, which a search makes for every file.
        if (folded.size() > 1 && folded[0] == u'*' && !folded.mid(1).contains(u'*') && !folded.contains(u'?'))
            m_suffixes << folded.mid(1);
        else
            m_patterns << folded;
    }
    // Only a pattern that is empty or holds nothing but ";" and blanks leaves both lists empty.
    if (m_patterns.isEmpty() && m_suffixes.isEmpty()) m_matchesAll = true;
}

bool Wildcard::matches(QStringView name) const {
    if (m_matchesAll) return true;
    for (const QString& suffix : m_suffixes) {
        // A name shorter than the suffix cannot end with it.
        if (name.size() < suffix.size()) continue;
        const QStringView end = name.right(suffix.size());
        qsizetype i = 0;
        while (i < end.size() && fold(end[i]) == suffix[i]) ++i;
        if (i == end.size()) return true;
    }
    for (const QString& pattern : m_patterns) {
        if (matchOne(pattern, name)) return true;
    }
    return false;
}
