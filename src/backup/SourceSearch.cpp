/*
 * Finds a pattern in the loaded source sections, either per line or per file. SourceMatcher
 * chooses one of four ways at construction: exact bytes, ASCII case folding through a Horspool
 * searcher, Unicode caseless matching through QString, or a PCRE2 expression run on the raw UTF-8.
 * It may also keep a literal that every matching record holds as written, which searchSection uses
 * to jump straight to candidate lines. searchSection parses each record's include and text fields,
 * undoing doubled quotes, and numbers the lines per include. forEachSourceHit and
 * searchSourceFiles spread the store's entries over threads with inRanges and keep results in
 * index order.
 */
#include "src/backup/SourceSearch.h"

#include "src/backup/DeepSearch.h"

// Set before pcre2.h is included, this selects the 8-bit library, so PCRE2 works on the stored
// bytes directly.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>
#include <vector>

namespace kivo::backup {

namespace {

constexpr unsigned char foldAscii(unsigned char c)
{
    // Only A to Z are lowered. Bytes from 0x80 up stay as they are, so UTF-8 sequences never
    // change.
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

bool isAscii(QByteArrayView bytes)
{
    // An empty view counts as ASCII.
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

qsizetype findExact(QByteArrayView text, QByteArrayView needle, qsizetype from)
{
    // An empty needle matches at `from` itself, as long as `from` is within the text or at its
    // end.
    if (needle.isEmpty())
        return from <= text.size() ? from : -1;
    if (from >= text.size())
        return -1;
#ifdef __GLIBC__
    // Both branches return the offset from the start of `text`, not from `from`.
    const void *at =
        memmem(text.data() + from, size_t(text.size() - from), needle.data(), size_t(needle.size()));
    return at ? static_cast<const char *>(at) - text.data() : -1;
#else
    const auto begin = text.begin() + from;
    const auto at =
        std::search(begin, text.end(), std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
    return at == text.end() ? -1 : at - text.begin();
#endif
}

// Horspool over ASCII-folded bytes: the skip table holds both letter cases of each needle
// byte, so the text is never folded as a whole.
class FoldedSearcher
{
public:
    explicit FoldedSearcher(QByteArrayView needle)
    {
        // The needle is stored folded, and the text is folded only byte by byte during the search.
        for (const char c : needle)
            m_needle += char(foldAscii(static_cast<unsigned char>(c)));
        const qsizetype m = m_needle.size();
        m_skip.fill(m);
        // Each byte except the last gets its distance from the needle's end, with later
        // occurrences overwriting earlier ones. Example: "abca" (m = 4) gives a 3, b 2 and c 1,
        // the same for A, B and C, and 4 for every other byte.
        for (qsizetype i = 0; i + 1 < m; ++i) {
            const auto c = static_cast<unsigned char>(m_needle.at(i));
            m_skip[c] = m - 1 - i;
            if (c >= 'a' && c <= 'z')
                m_skip[c - 32] = m - 1 - i;
        }
    }

    qsizetype find(QByteArrayView text, qsizetype from) const
    {
        const qsizetype m = m_needle.size();
        const qsizetype n = text.size();
        if (m == 0)
            return from <= n ? from : -1;
        const auto *s = reinterpret_cast<const unsigned char *>(text.data());
        const auto *p = reinterpret_cast<const unsigned char *>(m_needle.constData());
        const unsigned char last = p[m - 1];
        for (qsizetype i = from; i + m <= n;) {
            const unsigned char c = s[i + m - 1];
            // The byte under the needle's last position is compared first; only on a match is the
            // rest checked from the left.
            if (foldAscii(c) == last) {
                qsizetype k = 0;
                while (k < m - 1 && foldAscii(s[i + k]) == p[k])
                    ++k;
                if (k == m - 1)
                    return i;
            }
            // The skip uses the unfolded byte, which works because the table holds both letter
            // cases.
            i += m_skip[c];
        }
        return -1;
    }

private:
    QByteArray m_needle;
    std::array<qsizetype, 256> m_skip{};
};

// Where the line that starts at `pos` ends, and where the next one starts. With CR LF lines a
// lone LF is part of the line.
struct LineSpan
{
    qsizetype end;
    qsizetype next;
};

// Example with CR LF on, "a\nb\r\nc": the LF at 1 has no CR before it and is passed over, while
// the one at 4 follows the CR at 3. So the first line ends at 3 and the next starts at 5. A line
// with no end at all gives {n, n}.
LineSpan lineAt(QByteArrayView text, qsizetype pos, bool crlf)
{
    const char *base = text.data();
    const qsizetype n = text.size();
    qsizetype from = pos;
    while (from < n) {
        const void *lf = std::memchr(base + from, '\n', size_t(n - from));
        if (!lf)
            break;
        const qsizetype at = static_cast<const char *>(lf) - base;
        if (!crlf)
            return {at, at + 1};
        // `at > pos` stops a CR that lies before `pos`, the previous line's, from being taken as
        // this line's.
        if (at > pos && base[at - 1] == '\r')
            return {at - 1, at + 1};
        from = at + 1;
    }
    return {n, n};
}

bool usesCrLf(QByteArrayView text)
{
    const void *lf = std::memchr(text.data(), '\n', size_t(text.size()));
    // A section with no LF at all is a single line, so the style does not matter.
    if (!lf)
        return true;
    const qsizetype at = static_cast<const char *>(lf) - text.data();
    // The first LF decides. An LF at offset 0 has no byte before it, so any CR LF in the text
    // decides instead.
    return at > 0 ? text.at(at - 1) == '\r' : findExact(text, "\r\n", 0) >= 0;
}

// Field 0 as it is written, for telling includes apart while counting lines.
QByteArrayView rawInclude(QByteArrayView line)
{
    // A quoted name is kept as written, with its quotes and doubled quotes. It is only compared
    // with other raw names, so it need not be unescaped. A quote that never closes takes the whole
    // line.
    if (line.startsWith('"')) {
        for (qsizetype i = 1; i < line.size(); ++i) {
            if (line.at(i) != '"')
                continue;
            if (i + 1 < line.size() && line.at(i + 1) == '"') {
                ++i;
                continue;
            }
            return line.first(i + 1);
        }
        return line;
    }
    const qsizetype semicolon = line.indexOf(';');
    return semicolon < 0 ? line : line.first(semicolon);
}

// One field of a record: a view into the line, or into `owned` when doubled quotes had to be
// turned into single ones. `end` is where the field's text ended in the line.
struct Field
{
    QByteArrayView text;
    QByteArray owned;
    qsizetype end = 0;
};

Field readField(QByteArrayView line, qsizetype pos)
{
    const qsizetype n = line.size();
    Field field;
    // If the field is unquoted, or `pos` is past the end, it runs to the next ';' or the line's
    // end; a `pos` beyond the line gives an empty view.
    if (pos >= n || line.at(pos) != '"') {
        qsizetype end = line.indexOf(';', pos);
        if (end < 0)
            end = n;
        field.text = line.sliced(std::min(pos, n), std::max<qsizetype>(end - pos, 0));
        field.end = end;
        return field;
    }
    qsizetype i = pos + 1;
    bool doubled = false;
    while (i < n) {
        if (line.at(i) == '"') {
            if (i + 1 < n && line.at(i + 1) == '"') {
                doubled = true;
                i += 2;
                continue;
            }
            break;
        }
        ++i;
    }
    // Example: for "a""b";x the loop passes the pair at 2 and 3 and stops on the quote at 5, so
    // end is 6, the ';'. inner is a""b and owned becomes a"b. With no closing quote, end is the
    // line's length.
    field.end = std::min(i + 1, n);
    const QByteArrayView inner = line.sliced(pos + 1, i - pos - 1);
    // Without a doubled quote the text stays a view into the line, and nothing is copied.
    if (!doubled) {
        field.text = inner;
        return field;
    }
    field.owned.reserve(inner.size());
    for (qsizetype k = 0; k < inner.size(); ++k) {
        field.owned += inner.at(k);
        if (inner.at(k) == '"')
            ++k; // the second quote of a pair
    }
    field.text = field.owned;
    return field;
}

// Field 1 of a record: the source line.
Field sourceText(QByteArrayView line)
{
    const Field include = readField(line, 0);
    // A record with no ';' after field 0 has no source text, and the empty field is what gets
    // matched.
    if (include.end >= line.size() || line.at(include.end) != ';')
        return {};
    return readField(line, include.end + 1);
}

// Line numbers within each include, counted as the lines go by.
class IncludeCounter
{
public:
    qsizetype next(QByteArrayView include)
    {
        // Consecutive lines of one include take this fast path, and a different include is looked
        // up linearly. Example: includes A, A, B, A get the numbers 0, 1, 0, 2.
        if (m_current >= 0 && QByteArrayView(m_names[m_current]) == include)
            return m_counts[m_current]++;
        for (size_t i = 0; i < m_names.size(); ++i) {
            if (QByteArrayView(m_names[i]) == include) {
                m_current = qsizetype(i);
                return m_counts[i]++;
            }
        }
        // A new include starts at 0, and its next line gets 1.
        m_names.push_back(include.toByteArray());
        m_counts.push_back(1);
        m_current = qsizetype(m_names.size() - 1);
        return 0;
    }

private:
    std::vector<QByteArray> m_names;
    std::vector<qsizetype> m_counts;
    qsizetype m_current = -1;
};

// Runs `work(first, last)` over [0, count) in `threads` contiguous ranges and joins the
// per-range results in order.
template <typename T, typename Work> QList<T> inRanges(qsizetype count, int threads, Work work)
{
    // There is at least one part and never more parts than items. Example: a count of 10 with 4
    // threads gives the ranges [0,2), [2,5), [5,7) and [7,10).
    const qsizetype parts = std::clamp<qsizetype>(threads, 1, std::max<qsizetype>(count, 1));
    std::vector<QList<T>> results(static_cast<size_t>(parts));
    std::vector<std::thread> running;
    // Threads write separate slots of `results` and capture it and `work` by reference, which
    // holds because they are all joined before the function returns.
    for (qsizetype p = 0; p < parts; ++p) {
        const qsizetype first = count * p / parts;
        const qsizetype end = count * (p + 1) / parts;
        // The last range runs on the calling thread, so one thread fewer is started, and a count
        // of 0 gives a single empty call here.
        if (p + 1 == parts)
            results[size_t(p)] = work(first, end);
        else
            running.emplace_back([&results, &work, p, first, end] { results[size_t(p)] = work(first, end); });
    }
    for (std::thread &t : running)
        t.join();
    QList<T> all;
    for (QList<T> &r : results)
        all.append(std::move(r));
    return all;
}

} // namespace

// A regular expression run on the UTF-8 bytes as they are stored (no conversion per line),
// in the syntax QRegularExpression has: both are PCRE2. Compiled to machine code when the
// platform allows.
class ByteRegex
{
public:
    ByteRegex(const QByteArray &pattern, bool ignoreCase)
    {
        int error = 0;
        PCRE2_SIZE offset = 0;
        // PCRE2_MATCH_INVALID_UTF lets matching run over bytes that are not valid UTF-8 instead of
        // failing on them.
        const uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | (ignoreCase ? PCRE2_CASELESS : 0);
        m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()), PCRE2_SIZE(pattern.size()),
                               options, &error, &offset, nullptr);
        if (!m_code) {
            PCRE2_UCHAR message[256];
            pcre2_get_error_message(error, message, sizeof message);
            // The compile error is kept as text, together with the offset into the pattern bytes
            // where it was found.
            m_error = QStringLiteral("%1 at offset %2")
                          .arg(QString::fromUtf8(reinterpret_cast<const char *>(message)))
                          .arg(qulonglong(offset));
            return;
        }
        // A JIT failure is not treated as an error; pcre2_match then uses the interpreter.
        pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE);
    }
    ~ByteRegex() { pcre2_code_free(m_code); }
    // The object owns m_code and frees it once in the destructor, so copying is not allowed.
    ByteRegex(const ByteRegex &) = delete;
    ByteRegex &operator=(const ByteRegex &) = delete;

    bool isValid() const { return m_code != nullptr; }
    QString errorString() const { return m_error; }

    bool matches(QByteArrayView text) const
    {
        if (!m_code)
            return false;
        // One match block per thread, reused for every line: only "did it match" is asked.
        thread_local std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
            pcre2_match_data_create(1, nullptr), &pcre2_match_data_free);
        const int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(text.data()), PCRE2_SIZE(text.size()),
                                   0, 0, data.get(), nullptr);
        // A result of 0 means a match with too small an offset vector, which still counts.
        // Negative results, meaning no match or an error, count as no match.
        return rc >= 0;
    }

private:
    pcre2_code *m_code = nullptr;
    QString m_error;
};

// A literal text that every match of a regular expression contains: the longest run of
// plain characters outside groups and classes that no quantifier makes optional. Empty when
// the pattern has alternatives or constructs this reading does not follow.
QByteArray requiredLiteral(const QByteArray &pattern)
{
    // Any '|' gives up, even one that is escaped or inside a class, since a branch might not hold
    // the literal.
    if (pattern.contains('|'))
        return {};
    QByteArray best, run;
    const auto flush = [&best, &run] {
        // Only a strictly longer run replaces the best, so the first of several equal-length runs
        // is kept.
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    int depth = 0;
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char c = pattern.at(i);
        // Class contents are skipped, and an escaped ']' does not end the class.
        if (inClass) {
            if (c == '\\')
                ++i;
            else if (c == ']')
                inClass = false;
            continue;
        }
        switch (c) {
        case '\\': {
            const char next = i + 1 < pattern.size() ? pattern.at(i + 1) : '\0';
            ++i;
            // The escapes in that list begin syntax longer than one sign, and '\0' means a
            // trailing backslash; in either case no literal is claimed.
            if (QByteArrayView("xpPNgkQEcouX").contains(next) || next == '\0')
                return {};
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9'))
                flush(); // a class such as \w or \d, an anchor such as \b, or a back reference
            else if (depth == 0)
                run += next; // an escaped sign stands for itself
            break;
        }
        case '[':
            flush();
            inClass = true;
            break;
        case '(':
            // "(?" begins a special group, and any such group stops the scan.
            if (i + 1 < pattern.size() && pattern.at(i + 1) == '?')
                return {};
            // Characters inside groups never join a run, since a quantifier after the group could
            // make them optional.
            flush();
            ++depth;
            break;
        case ')':
            flush();
            --depth;
            break;
        case '*':
        case '?':
        case '+':
        case '{':
            // Example: "abc*" ends with the run "ab". "foo\d+bar" gives the runs "foo" and "bar",
            // and "foo" is kept as the first of equal length.
            if (!run.isEmpty())
                run.chop(1); // the quantifier makes the last character optional or repeated
            flush();
            // The scan jumps to the closing brace, so the digits of the bounds do not join the
            // next run.
            if (c == '{')
                while (i < pattern.size() && pattern.at(i) != '}')
                    ++i;
            break;
        case '.':
        case '^':
        case '$':
            // These signs do not stand for themselves, so a run ends there.
            flush();
            break;
        default:
            if (depth == 0)
                run += c;
            else
                flush();
        }
    }
    flush();
    return best;
}

struct SourceMatcher::Impl
{
    enum class Kind { Exact, FoldedAscii, Unicode, Regex };
    Kind kind = Kind::Exact;
    QString pattern;
    QByteArray needle;
    std::unique_ptr<FoldedSearcher> folded;
    std::unique_ptr<ByteRegex> regex;
    // What a record must hold as written for its source line to match: empty when no such
    // text is known. A quote is left out, as a quoted field doubles it.
    QByteArray raw;
    std::unique_ptr<FoldedSearcher> rawFolded;

    // The literal must appear in the record byte for byte. A quote would be doubled inside a
    // quoted field, and a non-ASCII literal cannot be case-folded by FoldedSearcher, so either one
    // goes without a prefilter.
    void setRaw(const QByteArray &text, bool ignoreCase)
    {
        if (text.isEmpty() || text.contains('"') || (ignoreCase && !isAscii(text)))
            return;
        raw = text;
        if (ignoreCase)
            rawFolded = std::make_unique<FoldedSearcher>(text);
    }

    bool lineMatches(QByteArrayView line) const
    {
        switch (kind) {
        case Kind::Exact:
            return findExact(line, needle, 0) >= 0;
        case Kind::FoldedAscii:
            return folded->find(line, 0) >= 0;
        case Kind::Unicode:
            // Each line is converted to a QString here; this kind is used only for caseless
            // patterns that are not ASCII.
            return QString::fromUtf8(line).contains(pattern, Qt::CaseInsensitive);
        case Kind::Regex:
            return regex->matches(line);
        }
        return false;
    }
};

SourceMatcher::SourceMatcher(const QString &pattern, SearchOptions options)
    : d(std::make_unique<Impl>())
{
    d->pattern = pattern;
    // The pattern's UTF-8 serves as the exact needle, the folded needle and the regex pattern
    // alike.
    d->needle = pattern.toUtf8();
    if (options.regex) {
        d->kind = Impl::Kind::Regex;
        d->regex = std::make_unique<ByteRegex>(d->needle, options.ignoreCase);
        // Only an expression that compiled gets a literal; an invalid one has no prefilter.
        if (d->regex->isValid())
            d->setRaw(requiredLiteral(d->needle), options.ignoreCase);
    } else if (!options.ignoreCase) {
        d->kind = Impl::Kind::Exact;
    } else if (isAscii(d->needle)) {
        d->kind = Impl::Kind::FoldedAscii;
        d->folded = std::make_unique<FoldedSearcher>(d->needle);
    } else {
        d->kind = Impl::Kind::Unicode;
    }
    // For plain text, the pattern itself is the literal that every matching record holds.
    if (d->kind == Impl::Kind::Exact || d->kind == Impl::Kind::FoldedAscii)
        d->setRaw(d->needle, options.ignoreCase);
}

SourceMatcher::~SourceMatcher() = default;
SourceMatcher::SourceMatcher(SourceMatcher &&) noexcept = default;
SourceMatcher &SourceMatcher::operator=(SourceMatcher &&) noexcept = default;

bool SourceMatcher::isValid() const
{
    // Only a regular expression can be invalid.
    return d->kind != Impl::Kind::Regex || d->regex->isValid();
}

QString SourceMatcher::errorString() const
{
    return isValid() ? QString() : d->regex->errorString();
}

bool SourceMatcher::foundIn(QByteArrayView text) const
{
    // The plain kinds search the section text in one pass, include fields, separators and line
    // ends included, rather than record by record.
    switch (d->kind) {
    case Impl::Kind::Exact:
        return findExact(text, d->needle, 0) >= 0;
    case Impl::Kind::FoldedAscii:
        return d->folded->find(text, 0) >= 0;
    case Impl::Kind::Unicode:
        return QString::fromUtf8(text).contains(d->pattern, Qt::CaseInsensitive);
    case Impl::Kind::Regex:
        // A regular expression is tried per source line through searchSection, and any hit sets
        // `found`.
        break;
    }
    bool found = false;
    searchSection(text, *this, 0, [&found](SourceHit &&) { found = true; });
    return found;
}

bool SourceMatcher::matchesLine(QByteArrayView line) const
{
    return d->lineMatches(line);
}

bool SourceMatcher::hasRawPrefilter() const
{
    return !d->raw.isEmpty();
}

bool SourceMatcher::mayMatchSection(QByteArrayView section) const
{
    // Without a literal, every section may match.
    return !hasRawPrefilter() || nextRawHit(section, 0) >= 0;
}

qsizetype SourceMatcher::nextRawHit(QByteArrayView text, qsizetype from) const
{
    // The folded searcher exists only for caseless searches.
    if (d->rawFolded)
        return d->rawFolded->find(text, from);
    return findExact(text, d->raw, from);
}

SourceRecord readSourceRecord(QByteArrayView line)
{
    const Field include = readField(line, 0);
    SourceRecord record{include.text.toByteArray(), {}};
    // A line without ';' after the include yields an empty text.
    if (include.end < line.size() && line.at(include.end) == ';')
        record.text = readField(line, include.end + 1).text.toByteArray();
    return record;
}

void searchSection(QByteArrayView section, const SourceMatcher &matcher, qsizetype fileIndex,
                   const std::function<void(SourceHit &&)> &hit)
{
    // A section that lacks the literal is skipped without parsing any line.
    if (!matcher.mayMatchSection(section))
        return;
    const bool prefilter = matcher.hasRawPrefilter();
    const bool crlf = usesCrLf(section);
    IncludeCounter counter;
    qsizetype nextHit = prefilter ? matcher.nextRawHit(section, 0) : 0;
    qsizetype pos = 0;
    while (pos < section.size()) {
        // After the last literal hit no later line can match, so their numbers are not needed.
        if (prefilter && nextHit < 0)
            break;
        const LineSpan span = lineAt(section, pos, crlf);
        const QByteArrayView line = section.sliced(pos, span.end - pos);
        const QByteArrayView include = rawInclude(line);
        // Every line is numbered, including ones not parsed, so numbers stay right within each
        // include.
        const qsizetype number = counter.next(include);
        // nextHit < span.end means the literal starts in this line; lines before it are only
        // counted. Example: a hit at 120, with lines at 0–40, 42–100 and 102–150, parses only the
        // third.
        if (!prefilter || nextHit < span.end) {
            const Field text = sourceText(line);
            if (matcher.matchesLine(text.text)) {
                SourceRecord record = readSourceRecord(line);
                hit(SourceHit{fileIndex, QString::fromUtf8(record.include), number, std::move(record.text)});
            }
            // The next hit is sought from the next line's start, so a second occurrence in the
            // same line is not searched for again.
            if (prefilter)
                nextHit = matcher.nextRawHit(section, span.next);
        }
        pos = span.next;
    }
}

void forEachSourceHit(const SourceStore &store, const SourceMatcher &matcher, int threads,
                      const std::function<void(QList<SourceHit> &&)> &hits)
{
    // Example: 4 threads give batches of 256 files, so 600 files run as 256, 256 and 88, each
    // batch split by inRanges.
    constexpr qsizetype kFilesPerThread = 64;
    const qsizetype batch = kFilesPerThread * std::max(threads, 1);
    for (qsizetype start = 0; start < store.size(); start += batch) {
        const qsizetype count = std::min(batch, store.size() - start);
        QList<SourceHit> found =
            inRanges<SourceHit>(count, threads, [&store, &matcher, start](qsizetype first, qsizetype end) {
                QList<SourceHit> own;
                for (qsizetype i = start + first; i < start + end; ++i)
                    searchSection(store.entry(i), matcher, i,
                                  [&own](SourceHit &&h) { own.append(std::move(h)); });
                return own;
            });
        // Hits reach the callback once per batch, on the calling thread and in file order, and
        // batches without hits are not reported.
        if (!found.isEmpty())
            hits(std::move(found));
    }
}

QList<SourceHit> searchSourceLines(const SourceStore &store, const SourceMatcher &matcher, int threads)
{
    QList<SourceHit> all;
    forEachSourceHit(store, matcher, threads,
                     [&all](QList<SourceHit> &&batch) { all.append(std::move(batch)); });
    return all;
}

QList<qsizetype> searchSourceFiles(const SourceStore &store, const SourceMatcher &matcher, int threads)
{
    // One range per thread covers the whole store, and the indexes come back in ascending order;
    // unloaded entries read as empty sections.
    return inRanges<qsizetype>(store.size(), threads, [&store, &matcher](qsizetype first, qsizetype end) {
        QList<qsizetype> found;
        for (qsizetype i = first; i < end; ++i)
            if (matcher.foundIn(store.entry(i)))
                found << i;
        return found;
    });
}

} // namespace kivo::backup
