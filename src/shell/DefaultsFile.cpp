/*
 * Parses the defaults file into DefaultsValues and stores the result in the session. readDefaults
 * walks the sections in a fixed order over a copy of the current values. It stops at the first
 * section that is too short and returns what it set so far with an error text. applyDefaults
 * stores those partial values even when it reports the error. getDefault fetches the file and
 * passes the reply to applyDefaults.
 */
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
    // A missing or empty section gives an empty list, which also keeps removeLast away from an
    // empty split.
    if (text.isEmpty())
        return {};
    QStringList result = text.split(QStringLiteral("\r\n"));
    // For example, "a\r\nb\r\n" splits into "a", "b" and "", and dropping the tail leaves "a" and
    // "b".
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

DefaultsReading readDefaults(DefaultsValues current, const QString &text, bool signInShowing)
{
    DefaultsReading reading{std::move(current), {}};
    DefaultsValues &v = reading.values;
    // Records the message and returns a copy of the reading, with every value set before the short
    // section kept.
    auto stop = [&reading](const QString &name, qsizetype have, qsizetype need) {
        reading.error = shortSection(name, have, need);
        return reading;
    };
    const QStringList lines = format::splitLines(text);

    const QStringList swf = sectionLines(lines, QStringLiteral("SWF"));
    QString *const swfTargets[] = {&v.gvSWFURL,   &v.gvReportURL, &v.gvSWFToken, &v.gvSWFLayout,
                                   &v.gvSWFTitle, &v.gvSWFLogo1,  &v.gvSWFLogo2, &v.gvSWFLogo};
    // SWF needs eight lines, and lines past the eighth are ignored. With five lines, the first
    // five targets are set and the error reads "section [SWF] has 5 line(s), 8 needed".
    for (qsizetype i = 0; i < 8; ++i) {
        if (i >= swf.size())
            return stop(QStringLiteral("SWF"), swf.size(), 8);
        *swfTargets[i] = swf.at(i);
    }

    // The HTML sections are kept as whole text, and they and both menu lists may be empty without
    // an error.
    v.gvHTMLHome = format::readSection(QStringLiteral("HTML-HOME"), lines);
    v.gvHTMLLogin = format::readSection(QStringLiteral("HTML-LOGIN"), lines);
    v.gvMenu = sectionLines(lines, QStringLiteral("MENU"));
    v.gvMenuData = sectionLines(lines, QStringLiteral("MENU-DATA"));

    const QStringList admin = sectionLines(lines, QStringLiteral("QOR-ADMIN"));
    // The publisher user is set even when the password line is missing and reading stops.
    if (admin.size() >= 1)
        v.gvPublisherUser = admin.at(0);
    if (admin.size() < 2)
        return stop(QStringLiteral("QOR-ADMIN"), admin.size(), 2);
    v.gvPublisherPassword = format::decodeSixBit(admin.at(1), 2);

    const QStringList info = sectionLines(lines, QStringLiteral("INFO"));
    if (info.isEmpty())
        return stop(QStringLiteral("INFO"), 0, 1);
    v.gvHomeURL = info.at(0);

    // While the sign-in panel is hidden, gvDefaultGateway and gvDefaultClient keep their current
    // values.
    if (signInShowing) {
        const QStringList logon = sectionLines(lines, QStringLiteral("QOR-LOGON"));
        if (logon.size() >= 1)
            v.gvDefaultGateway = logon.at(0);
        if (logon.size() < 2)
            return stop(QStringLiteral("QOR-LOGON"), logon.size(), 2);
        v.gvDefaultClient = logon.at(1);
    }
    return reading;
}

bool getDefault(Session &s, bool signInShowing)
{
    return applyDefaults(s, gateway::fetchWebText(s.transport(), s.local().gvWebURL + kDefaultsFilePath),
                         signInShowing);
}

bool applyDefaults(Session &s, const gateway::GatewayResult &fetched, bool signInShowing)
{
    // When the fetch gets no reply, the defaults are not touched at all.
    if (!fetched.replied()) {
        s.prompter().error(fetched.error);
        return false;
    }
    const DefaultsReading reading = readDefaults(s.defaults(), fetched.text, signInShowing);
    // Stored before the error check, so a partial reading still reaches the session.
    s.setDefaults(reading.values);
    if (!reading.error.isEmpty()) {
        s.prompter().error(reading.error);
        return false;
    }
    return true;
}

} // namespace kivo
