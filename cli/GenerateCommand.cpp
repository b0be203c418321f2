// kivo-cli generate KIND …: the code generator's output for a structure whose fields the
// structure program listed, the same code the generator screen produces.
#include "cli/CliCommand.h"
#include "src/abap/generator/CodeGenerator.h"
#include "src/abap/generator/GatewayFetch.h"
#include "src/connections/ConnectionActions.h"
#include "src/format/Sections.h"
#include "src/gateway/CurlTransport.h"
#include "src/session/Session.h"
#include "src/util/Clock.h"
#include "src/util/Prompter.h"

#include <QCoreApplication>
#include <QFile>

#include <variant>

namespace kivo::cli {

namespace {

using namespace kivo::generator;

using Kind = std::variant<Fragment, ProgramKind>;

// Pairs a command-line name with a generator kind; the variant tells a code fragment from a whole
// program.
struct KindName
{
    QStringView name;
    Kind kind;
};

// This order is the order of the names in error messages and in the usage line.
const KindName kKinds[] = {
    {u"types", Fragment::Types},
    {u"types-checkbox", Fragment::TypesWithCheckBox},
    {u"itab-occurs", Fragment::ItabOccurs},
    {u"selections", Fragment::SelectionScreen},
    {u"select-into", Fragment::SelectInto},
    {u"qor-selection", Fragment::QorSelection},
    {u"alv-grid", ProgramKind::AlvGrid},
    {u"display-output", ProgramKind::DisplayOutput},
    {u"html", ProgramKind::Html},
    {u"json", ProgramKind::Json},
    {u"text-file-ftp", ProgramKind::TextFileFtp},
};

// The accepted --type values, matched exactly and case-sensitively.
const QStringList kProgramTypes = {QStringLiteral("SAP Report"), QStringLiteral("QOR Report"),
                                   QStringLiteral("Outbound"), QStringLiteral("Inbound")};

QString kindNames()
{
    QStringList names;
    for (const KindName &k : kKinds)
        names << k.name.toString();
    return names.join(QStringLiteral(", "));
}

// Only an exact name matches; an unknown name is a usage error listing every accepted name.
Kind parseKind(const QString &text)
{
    for (const KindName &k : kKinds)
        if (k.name == text)
            return k.kind;
    throw UsageError{QStringLiteral("unknown kind \"%1\" (one of: %2)").arg(text, kindNames())};
}

// The password of the gateway account never stands on the command line, where every other
// user of the machine could read it.
const char *const kPasswordVariable = "KIVO_PASSWORD";

// The account and the stored SAP connection of a live fetch (--gateway).
struct LiveFetch
{
    QString host;
    QString client;
    QString email;
    QString password;
    QString connection;

    // A live fetch is wanted only when a gateway host was given.
    bool wanted() const { return !host.isEmpty(); }
};

struct Options
{
    QString structure;
    QString programType;
    QString fieldsFile;
    QStringList selectOptions;
    QStringList outputFields;
    QString libraryFolder;
    // Tells an explicit --library apart from the default folder, which decides where library texts
    // come from.
    bool libraryFolderGiven = false;
    LiveFetch live;
};

// Arguments are read as option and value pairs, so an option in last place without a value is a
// usage error, and a repeated option keeps its last value. The structure name and the client are
// upper-cased. The default library folder is data/lib beside the executable.
Options parseOptions(const QStringList &args)
{
    Options o;
    o.libraryFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/data/lib");
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString &option = args[i];
        if (i + 1 >= args.size())
            throw UsageError{QStringLiteral("%1 needs a value").arg(option)};
        const QString &value = args[i + 1];
        if (option == u"--structure")
            o.structure = value.toUpper();
        else if (option == u"--type")
            o.programType = value;
        else if (option == u"--fields")
            o.fieldsFile = value;
        else if (option == u"--select-options")
            o.selectOptions = value.split(u',');
        else if (option == u"--output-fields")
            o.outputFields = value.split(u',');
        else if (option == u"--library") {
            o.libraryFolder = value;
            o.libraryFolderGiven = true;
        } else if (option == u"--gateway")
            o.live.host = value;
        else if (option == u"--client")
            o.live.client = value.toUpper();
        else if (option == u"--email")
            o.live.email = value;
        else if (option == u"--connection")
            o.live.connection = value;
        else
            throw UsageError{QStringLiteral("unknown option \"%1\"").arg(option)};
    }
    // Exactly one source of fields is required: the comparison is true when both --fields and
    // --gateway are missing, and when both are given. For example, with both given, isEmpty() is
    // false and !wanted() is false, so the usage error is thrown.
    if (o.structure.isEmpty() || o.programType.isEmpty() || (o.fieldsFile.isEmpty() == !o.live.wanted()))
        throw UsageError{
            QStringLiteral("generate needs --structure, --type and either --fields or --gateway")};
    if (o.live.wanted()) {
        // The password is read only for a live fetch, and only from the environment.
        o.live.password = qEnvironmentVariable(kPasswordVariable);
        if (o.live.client.isEmpty() || o.live.email.isEmpty() || o.live.connection.isEmpty())
            throw UsageError{QStringLiteral("--gateway needs --client, --email and --connection")};
        if (o.live.password.isEmpty())
            throw UsageError{QStringLiteral("--gateway reads the account's password from %1")
                                 .arg(QLatin1String(kPasswordVariable))};
    }
    // The program type is checked after the other options, so their usage errors are reported
    // first.
    if (!kProgramTypes.contains(o.programType))
        throw UsageError{QStringLiteral("--type must be one of \"%1\"").arg(kProgramTypes.join(u"\", \""))};
    return o;
}

void fail(CliIo &io, const QString &text)
{
    io.writeError((QStringLiteral("kivo-cli: ") + text + u'\n').toUtf8());
}

// The structure program's result: a whole gateway reply (its RESULT block) or the lines alone.
std::optional<QStringList> readFieldLines(const Options &o, CliIo &io)
{
    // A fields file of "-" means stdin.
    QString text;
    if (o.fieldsFile == u"-") {
        text = inputText(io);
    } else {
        QFile file(o.fieldsFile);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(io, o.fieldsFile + QStringLiteral(": ") + file.errorString());
            return std::nullopt;
        }
        text = QString::fromUtf8(file.readAll());
    }
    // Text with neither the RESULT marker nor an error code is taken as the field lines
    // themselves; otherwise it is parsed as a gateway reply, and an error reply gives no lines.
    if (!text.contains(QStringLiteral("[RESULT]")) && !text.contains(QStringLiteral("Error Code :")))
        return format::splitLines(text);
    const StructureReply reply = readStructureReply(text);
    if (reply.failed) {
        fail(io, o.fieldsFile + QStringLiteral(": the structure program answered with an error"));
        return std::nullopt;
    }
    return reply.resultLines;
}

// Messages of the connection and logon steps go to stderr, never a token; nothing asks a
// question.
class StderrPrompter final : public Prompter
{
public:
    explicit StderrPrompter(CliIo &io)
        : m_io(io)
    {
    }
    // The logon's success message ends with the token, which stays in this process.
    void info(const QString &text) override
    {
        // Keeps only what stands before the first "\r\nToken : "; text without it is written
        // whole.
        fail(m_io, text.section(QStringLiteral("\r\nToken : "), 0, 0));
    }
    void error(const QString &text) override { info(text); }
    bool confirm(const QString &) override { return true; }
    // Questions answered yes/no are declined, while confirmations are accepted.
    bool askYesNo(const QString &) override { return false; }
    QString chooseOpenFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    void pause(int) override {}

private:
    CliIo &m_io;
};

// A signed-in session of the account, as the workbench has it after its sign-in.
SignedInAccount accountOf(const LiveFetch &live)
{
    const auto address = [&live](int port) {
        return QStringLiteral("http://") + live.host + u':' + QString::number(port);
    };
    SignedInAccount a;
    a.gvLoggedIn = true;
    a.gvGatewayURL = address(9900);
    a.gvSAPURL = address(9010);
    a.gvSQLURL = address(9020);
    a.gvClient = live.client;
    a.gvEmail = live.email;
    a.gvPassword = live.password;
    return a;
}

struct LiveResult
{
    std::optional<QStringList> fieldLines;
    LibraryTexts libraries;
};

// The structure's fields straight from SAP: the stored SAP connection's token, the structure
// program from the public location, its run; then the library texts the kind appends.
LiveResult fetchLive(const Options &o, const QStringList &libraries, CliIo &io)
{
    // Uses the real HTTP transport. Each step that fails writes its reason and returns a result
    // without field lines, which makes generate exit with 1.
    gateway::CurlTransport transport;
    StderrPrompter prompter(io);
    SystemClock clock;
    Session session(transport, prompter, clock);
    session.setAccount(accountOf(o.live));

    // The connection is looked up among the account's private connections; an empty token stops
    // the fetch before anything is downloaded.
    const QString token = connections::connectionToken(session, QStringLiteral("private"), o.live.connection);
    if (token.isEmpty()) {
        fail(io, QStringLiteral("no SAP token for the connection ") + o.live.connection);
        return {};
    }
    const QString program = downloadStructureProgram(transport, session.gatewayEndpoint());
    if (program.isEmpty()) {
        fail(io, QStringLiteral("the structure program could not be downloaded"));
        return {};
    }
    // The structure program's log is discarded.
    NullLogSink quiet;
    const StructureReply reply =
        runStructureProgram(transport, quiet, GeneratorCaption.toString(), session.sapEndpoint(),
                            session.local().gvCoreName, token, program, o.structure);
    // A reply without result lines counts as failure as well as an error reply.
    if (reply.failed || reply.resultLines.isEmpty()) {
        fail(io, QStringLiteral("no fields of %1 came back from SAP").arg(o.structure));
        return {};
    }
    // Only the library names passed in are downloaded; generate passes none when --library was
    // given.
    return {reply.resultLines, downloadLibraries(transport, session.gatewayEndpoint(), libraries)};
}

// A library file that cannot be opened is reported but not fatal; its name is simply missing from
// the map.
LibraryTexts readLibraries(const QStringList &names, const QString &folder, CliIo &io)
{
    LibraryTexts texts;
    for (const QString &name : names) {
        QFile file(folder + u'/' + name);
        if (file.open(QIODevice::ReadOnly))
            texts.insert(name, QString::fromUtf8(file.readAll()));
        else
            fail(io,
                 QStringLiteral("library file %1 not found in %2; its place stays empty").arg(name, folder));
    }
    return texts;
}

// Reads the kind, then the options. A program kind must be offered for the chosen type. Field
// lines come from a file, stdin or a live fetch, library texts from the gateway or a folder, and
// the generated lines go to stdout.
int generate(const QStringList &args, CliIo &io)
{
    if (args.isEmpty())
        throw UsageError{QStringLiteral("generate needs a kind (one of: %1)").arg(kindNames())};
    const Kind kind = parseKind(args.first());
    const Options o = parseOptions(args.mid(1));

    // A whole program is accepted only if the type offers a button of that kind; fragments are not
    // checked.
    if (const auto *program = std::get_if<ProgramKind>(&kind)) {
        bool offered = false;
        for (const ProgramButton &button : offeredPrograms(o.programType))
            offered = offered || button.kind == *program;
        if (!offered)
            throw UsageError{
                QStringLiteral("%1 is not a program of type \"%2\"").arg(args.first(), o.programType)};
    }

    const auto *program = std::get_if<ProgramKind>(&kind);
    // Fragments need no library texts.
    const QStringList libraries = program ? libraryFiles(*program) : QStringList();
    std::optional<QStringList> fieldLines;
    LibraryTexts texts;
    if (o.live.wanted()) {
        // With --library given, no libraries are downloaded and they are read from the folder
        // below.
        LiveResult live = fetchLive(o, o.libraryFolderGiven ? QStringList() : libraries, io);
        fieldLines = std::move(live.fieldLines);
        texts = std::move(live.libraries);
    } else {
        fieldLines = readFieldLines(o, io);
    }
    if (!fieldLines)
        return 1;
    // Libraries come from the folder for offline runs and whenever --library was given.
    if (!o.live.wanted() || o.libraryFolderGiven)
        texts = readLibraries(libraries, o.libraryFolder, io);
    const GeneratorInput input{o.structure, o.programType, FieldTable::fromResultLines(*fieldLines),
                               o.selectOptions, o.outputFields};
    GeneratedCode code;
    if (program)
        code = generateProgram(*program, input, texts);
    else
        code = generateFragment(std::get<Fragment>(kind), input);
    // A generator failure is reported with its message and exit code 1.
    if (!code.ok()) {
        fail(io, code.message);
        return 1;
    }
    // Lines are joined with CRLF, and a final CRLF ends the last one.
    writeText(io, code.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    return 0;
}

// Two usage forms: field lines from a file or stdin, or fetched live through the gateway.
const CommandRegistration generateCommand(
    {{QStringLiteral("generate")},
     {QStringLiteral("generate KIND --structure S --type TYPE --fields FILE [--select-options A,B] "
                     "[--output-fields C,D] [--library DIR]   (ABAP from the structure program's result "
                     "lines in FILE, - for stdin; KIND: ") +
          kindNames() + u')',
      QStringLiteral("generate KIND --structure S --type TYPE --gateway HOST --client C --email E "
                     "--connection SAPCONN [--select-options A,B] [--output-fields C,D] [--library DIR]   "
                     "(the fields fetched live from SAP through the gateway with the stored SAP connection, "
                     "the library texts from the gateway; the password from KIVO_PASSWORD)")},
     generate});

} // namespace

} // namespace kivo::cli
