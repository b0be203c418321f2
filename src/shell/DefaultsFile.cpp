#include "src/shell/DefaultsFile.h"

#include "src/format/Encoders.h"
#include "src/format/Sections.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/session/Session.h"

namespace kivo {

namespace {

QStringList sectionLines(const QStringList &lines, const QString &name)
{
    const QString text = format::readSection(name, lines);
    if (text.isEmpty())
        return {};
    QStringList result = text.split(QStringLiteral("\r\n"));
    result.removeLast(); // every line ends with CR LF, so the split leaves an empty tail
    return result;
}

QString shortSection(const QString &name, qsizetype have, qsizetype need)
{
    return QStringLiteral("Defaults file: section [%1] has %2 line(s), %3 needed")
        .arg(name)
        .arg(have)
        .arg(need);
}

} // namespace

QString applyDefaults(Session &s, const QString &text, bool signInShowing)
{
    const QStringList lines = format::splitLines(text);

    const QStringList swf = sectionLines(lines, QStringLiteral("SWF"));
    QString *const swfTargets[] = {&s.gvSWFURL,   &s.gvReportURL, &s.gvSWFToken, &s.gvSWFLayout,
                                   &s.gvSWFTitle, &s.gvSWFLogo1,  &s.gvSWFLogo2, &s.gvSWFLogo};
    for (qsizetype i = 0; i < 8; ++i) {
        if (i >= swf.size())
            return shortSection(QStringLiteral("SWF"), swf.size(), 8);
        *swfTargets[i] = swf.at(i);
    }

    s.gvHTMLHome = format::readSection(QStringLiteral("HTML-HOME"), lines);
    s.gvHTMLLogin = format::readSection(QStringLiteral("HTML-LOGIN"), lines);
    s.gvMenu = sectionLines(lines, QStringLiteral("MENU"));
    s.gvMenuData = sectionLines(lines, QStringLiteral("MENU-DATA"));

    const QStringList admin = sectionLines(lines, QStringLiteral("QOR-ADMIN"));
    if (admin.size() >= 1)
        s.gvPublisherUser = admin.at(0);
    if (admin.size() < 2)
        return shortSection(QStringLiteral("QOR-ADMIN"), admin.size(), 2);
    s.gvPublisherPassword = format::decodeSixBit(admin.at(1), 2);

    const QStringList info = sectionLines(lines, QStringLiteral("INFO"));
    if (info.isEmpty())
        return shortSection(QStringLiteral("INFO"), 0, 1);
    s.gvHomeURL = info.at(0);

    if (signInShowing) {
        const QStringList logon = sectionLines(lines, QStringLiteral("QOR-LOGON"));
        if (logon.size() >= 1)
            s.gvDefaultGateway = logon.at(0);
        if (logon.size() < 2)
            return shortSection(QStringLiteral("QOR-LOGON"), logon.size(), 2);
        s.gvDefaultClient = logon.at(1);
    }
    return {};
}

bool getDefault(Session &s, bool signInShowing)
{
    QString text;
    try {
        text = gateway::fetchWebText(s.transport(), s.gvWebURL + kDefaultsFilePath);
    } catch (const gateway::WebError &e) {
        s.prompter().error(QString::fromUtf8(e.what()));
        return false;
    }
    const QString error = applyDefaults(s, text, signInShowing);
    if (!error.isEmpty()) {
        s.prompter().error(error);
        return false;
    }
    return true;
}

} // namespace kivo
