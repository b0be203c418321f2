#pragma once

#include <QList>
#include <QString>

namespace kivo::test {

// A fileList reply as the gateway writes it for descriptions that hold "~" or begin with a
// double quote (such fields quoted, inner quotes doubled), one that holds the kind's closing
// tag, and a creator written in another letter case. Each row with the values it must give.
struct QuotedListRow
{
    QString name;
    QString description;
    bool locked;
    QString creator;
    bool mine; // created by me@x.org, whatever the letter case
};

inline const QList<QuotedListRow> &quotedListRows()
{
    static const QList<QuotedListRow> rows{
        {QStringLiteral("TILDE"), QStringLiteral("see ~ here"), true, QStringLiteral("me@x.org"), true},
        {QStringLiteral("QUOTED"), QStringLiteral("\"quoted\" start"), false, QStringLiteral("ME@X.org"),
         true},
        {QStringLiteral("MIXED"), QStringLiteral("a~\"b\"~c"), true, QStringLiteral("you@x.org"), false},
        {QStringLiteral("LONE"), QStringLiteral("\""), false, QStringLiteral("me@x.org"), true},
        {QStringLiteral("ONLY"), QStringLiteral("~"), true, QStringLiteral("me@x.org"), true},
        {QStringLiteral("ENDTAG"), QStringLiteral("see [END-SAP-CONNECTION]"), false,
         QStringLiteral("me@x.org"), true},
    };
    return rows;
}

inline QString quotedListReply()
{
    return QStringLiteral(
        "No~File Name~Kind~Group~Description~Password~Protect~Created By~Created Date~Changed By~Changed "
        "Date~End~\r\n"
        "1~TILDE.sapc~[SAP-CONNECTION]~Others~\"see ~ here\"~~-1~me@x.org~2026-01-01 10:00:00~~~[END-SAP-"
        "CONNECTION]~\r\n"
        "2~QUOTED.sapc~[SAP-CONNECTION]~Others~\"\"\"quoted\"\" start\"~~0~ME@X.org~2026-01-02 "
        "10:00:00~you@x.org~2026-01-03 11:00:00~[END-SAP-CONNECTION]~\r\n"
        "3~MIXED.sapc~[SAP-CONNECTION]~Others~\"a~\"\"b\"\"~c\"~~-1~you@x.org~2026-01-04 "
        "10:00:00~~~[END-SAP-CONNECTION]~\r\n"
        "4~LONE.sapc~[SAP-CONNECTION]~Others~\"\"\"\"~~0~me@x.org~2026-01-05 "
        "10:00:00~~~[END-SAP-CONNECTION]~\r\n"
        "5~ONLY.sapc~[SAP-CONNECTION]~Others~\"~\"~~1~me@x.org~2026-01-06 "
        "10:00:00~~~[END-SAP-CONNECTION]~\r\n"
        "6~ENDTAG.sapc~[SAP-CONNECTION]~Others~see [END-SAP-CONNECTION]~~0~me@x.org~2026-01-07 "
        "10:00:00~~~[END-SAP-CONNECTION]~\r\n");
}

} // namespace kivo::test
