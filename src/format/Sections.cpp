#include "src/format/Sections.h"

#include <QStringView>

namespace kivo::format {

namespace {

// Walks the lines once: the closing tag is looked for in every line until it is found, the
// opening tag only until the section has opened, so the work is linear in the input.
template <typename Lines> QString readSectionFrom(const QString &name, const Lines &lines)
{
    const QString opening = QLatin1Char('[') + name + QLatin1Char(']');
    const QString closing = QStringLiteral("[END-") + name + QLatin1Char(']');
    QString result;
    bool opened = false;
    for (const QStringView line : lines) {
        if (line.contains(closing))
            break;
        if (opened) {
            result += line;
            result += QLatin1String("\r\n");
        } else if (line.contains(opening)) {
            opened = true;
        }
    }
    return result;
}

// Views of the lines of text split at `separator`, the way a string list takes text: a
// final separator does not add an empty line.
QList<QStringView> lineViews(const QString &text, QStringView separator)
{
    QList<QStringView> lines = QStringView(text).split(separator);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString readSection(const QString &name, const QStringList &lines)
{
    return readSectionFrom(name, lines);
}

QString readSectionText(const QString &name, const QString &text)
{
    return readSectionFrom(name, lineViews(text, u"\r\n"));
}

SectionBounds findWholeLineSection(const QString &name, const QStringList &lines, SectionBounds values)
{
    const QString opening = QLatin1Char('[') + name + QLatin1Char(']');
    const QString closing = QStringLiteral("[END-") + name + QLatin1Char(']');
    const auto isLine = [&](qsizetype i, const QString &tag) {
        const bool value = values.found() && i > values.opening && i < values.closing;
        return !value && QStringView(lines.at(i)).trimmed() == tag;
    };
    qsizetype first = 0;
    while (first < lines.size() && !isLine(first, opening))
        ++first;
    for (qsizetype last = lines.size() - 1; last > first; --last)
        if (isLine(last, closing))
            return {first, last};
    return {};
}

QString readDocumentSection(const QString &name, const QStringList &lines, SectionBounds values)
{
    const SectionBounds bounds = findWholeLineSection(name, lines, values);
    if (!bounds.found())
        return readSection(name, lines);
    QString result;
    for (qsizetype i = bounds.opening + 1; i < bounds.closing; ++i) {
        result += lines.at(i);
        result += QLatin1String("\r\n");
    }
    return result;
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

} // namespace kivo::format
