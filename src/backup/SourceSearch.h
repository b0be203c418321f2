#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Searching the "SOURCE_CODE" sections of backups, kept as the UTF-8 bytes they were decoded
// to. Each line of a section is a record "include;source line" (the source line quoted when
// it holds ";" or begins with a double quote).
namespace kivo::backup {

class SourceStore;

struct SearchOptions
{
    bool regex = false;
    bool ignoreCase = false;
};

// A search pattern: a literal text or a regular expression, with or without letter case.
// Letter case is compared as Qt compares it without case; the browser's upper-cased keyword
// gives the same hits.
class SourceMatcher
{
public:
    SourceMatcher(const QString &pattern, SearchOptions options);
    ~SourceMatcher();
    SourceMatcher(SourceMatcher &&) noexcept;
    SourceMatcher &operator=(SourceMatcher &&) noexcept;

    bool isValid() const;
    // Why a regular expression is not valid.
    QString errorString() const;

    // True when the pattern occurs anywhere in `text` (a whole section as stored: include
    // names and quotes included). This is what the backup browser's deep search asks.
    bool foundIn(QByteArrayView text) const;
    // True when one source line (the unquoted source text) matches.
    bool matchesLine(QByteArrayView line) const;
    // False only when no line of `section` can match, so the section need not be walked.
    bool mayMatchSection(QByteArrayView section) const;
    // Where the raw pattern next occurs in `text` from `from`, or -1. Lines before that
    // position cannot match. Only meaningful when hasRawPrefilter().
    qsizetype nextRawHit(QByteArrayView text, qsizetype from) const;
    bool hasRawPrefilter() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One source line that matched.
struct SourceHit
{
    qsizetype fileIndex = 0;
    QString include;    // field 0 of the record
    qsizetype line = 0; // the line's number within its include, from 0
    QByteArray text;    // the source line, unquoted, as UTF-8

    bool operator==(const SourceHit &) const = default;
};

// Walks the records of one section; `hit` is called for every matching line in order.
void searchSection(QByteArrayView section, const SourceMatcher &matcher, qsizetype fileIndex,
                   const std::function<void(SourceHit &&)> &hit);

// Every matching line of every loaded entry, in file order then line order. Files are
// searched `threads` at a time in batches, and each batch's hits are handed to `hits` in order
// before the next batch starts, so a large result need not be held whole.
void forEachSourceHit(const SourceStore &store, const SourceMatcher &matcher, int threads,
                      const std::function<void(QList<SourceHit> &&)> &hits);
QList<SourceHit> searchSourceLines(const SourceStore &store, const SourceMatcher &matcher, int threads = 1);
// The file indexes whose entry holds the pattern (foundIn), in order.
QList<qsizetype> searchSourceFiles(const SourceStore &store, const SourceMatcher &matcher, int threads = 1);

// The records of a section one at a time: the include (field 0) and the source line
// (field 1, unquoted). Lines are separated by CR LF (LF for a section without CR LF).
struct SourceRecord
{
    QByteArray include;
    QByteArray text;
};
SourceRecord readSourceRecord(QByteArrayView line);

} // namespace kivo::backup
