// kivo-cli generate KIND …: the code generator's output for a structure whose fields the
// structure program listed, the same code the generator screen produces.
#include "cli/CliCommand.h"
#include "src/abap/generator/CodeGenerator.h"
#include "src/format/Sections.h"

#include <QCoreApplication>
#include <QFile>

#include <variant>

namespace kivo::cli {

namespace {

using namespace kivo::generator;

using Kind = std::variant<Fragment, ProgramKind>;

struct KindName
{
    QStringView name;
    Kind kind;
};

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

const QStringList kProgramTypes = {QStringLiteral("SAP Report"), QStringLiteral("QOR Report"),
                                   QStringLiteral("Outbound"), QStringLiteral("Inbound")};

QString kindNames()
{
    QStringList names;
    for (const KindName &k : kKinds)
        names << k.name.toString();
    return names.join(QStringLiteral(", "));
}

Kind parseKind(const QString &text)
{
    for (const KindName &k : kKinds)
        if (k.name == text)
            return k.kind;
    throw UsageError{QStringLiteral("unknown kind \"%1\" (one of: %2)").arg(text, kindNames())};
}

struct Options
{
    QString structure;
    QString programType;
    QString fieldsFile;
    QStringList selectOptions;
    QStringList outputFields;
    QString libraryFolder;
};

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
        else if (option == u"--library")
            o.libraryFolder = value;
        else
            throw UsageError{QStringLiteral("unknown option \"%1\"").arg(option)};
    }
    if (o.structure.isEmpty() || o.fieldsFile.isEmpty() || o.programType.isEmpty())
        throw UsageError{QStringLiteral("generate needs --structure, --type and --fields")};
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
    if (!text.contains(QStringLiteral("[RESULT]")) && !text.contains(QStringLiteral("Error Code :")))
        return format::splitLines(text);
    const StructureReply reply = readStructureReply(text);
    if (reply.failed) {
        fail(io, o.fieldsFile + QStringLiteral(": the structure program answered with an error"));
        return std::nullopt;
    }
    return reply.resultLines;
}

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

int generate(const QStringList &args, CliIo &io)
{
    if (args.isEmpty())
        throw UsageError{QStringLiteral("generate needs a kind (one of: %1)").arg(kindNames())};
    const Kind kind = parseKind(args.first());
    const Options o = parseOptions(args.mid(1));

    if (const auto *program = std::get_if<ProgramKind>(&kind)) {
        bool offered = false;
        for (const ProgramButton &button : offeredPrograms(o.programType))
            offered = offered || button.kind == *program;
        if (!offered)
            throw UsageError{
                QStringLiteral("%1 is not a program of type \"%2\"").arg(args.first(), o.programType)};
    }

    const std::optional<QStringList> fieldLines = readFieldLines(o, io);
    if (!fieldLines)
        return 1;
    const GeneratorInput input{o.structure, o.programType, FieldTable::fromResultLines(*fieldLines),
                               o.selectOptions, o.outputFields};
    GeneratedCode code;
    if (const auto *program = std::get_if<ProgramKind>(&kind))
        code = generateProgram(*program, input, readLibraries(libraryFiles(*program), o.libraryFolder, io));
    else
        code = generateFragment(std::get<Fragment>(kind), input);
    if (!code.ok()) {
        fail(io, code.message);
        return 1;
    }
    writeText(io, code.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    return 0;
}

const CommandRegistration generateCommand(
    {{QStringLiteral("generate")},
     {QStringLiteral("generate KIND --structure S --type TYPE --fields FILE [--select-options A,B] "
                     "[--output-fields C,D] [--library DIR]   (ABAP from the structure program's result "
                     "lines in FILE, - for stdin; KIND: ") +
      kindNames() + u')'},
     generate});

} // namespace

} // namespace kivo::cli
