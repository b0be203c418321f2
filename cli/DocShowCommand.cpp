// kivo-cli doc show FILE: a stored document's kind, attributes and decoded sections, secrets
// masked. Exit 1 with the reason when the document is damaged or cannot be read.
#include "cli/CliCommand.h"
#include "src/format/Sections.h"
#include "src/repository/DocumentCodec.h"

#include <QFile>

namespace kivo::cli {

namespace {

// A value of at most one line goes on the label's line; an empty value leaves nothing after the
// colon. A value of several lines gets the label alone, then each line indented four spaces.
void appendValue(QString &out, const QString &label, const QString &value)
{
    const QStringList lines = format::splitLines(value);
    if (lines.size() <= 1) {
        out += QStringLiteral("  ") + label + QStringLiteral(": ") + lines.value(0) + u'\n';
        return;
    }
    out += QStringLiteral("  ") + label + QStringLiteral(":\n");
    for (const QString &line : lines)
        out += QStringLiteral("    ") + line + u'\n';
}

// An unopenable file or a damaged document is reported on stderr with exit code 1; otherwise the
// description goes to stdout with exit code 0.
int docShow(const QStringList &args, CliIo &io)
{
    if (args.size() != 1)
        throw UsageError{QStringLiteral("doc show needs one file")};
    const QString path = args.first();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        io.writeError(
            (QStringLiteral("kivo-cli: ") + path + QStringLiteral(": ") + file.errorString() + u'\n')
                .toUtf8());
        return 1;
    }
    const repository::DocumentDescription description =
        repository::describeDocument(QString::fromUtf8(file.readAll()));
    if (!description.damage.isEmpty()) {
        io.writeError((QStringLiteral("kivo-cli: ") + path + QStringLiteral(": damaged document: ") +
                       description.damage + u'\n')
                          .toUtf8());
        return 1;
    }
    // Once no damage is reported, the kind is dereferenced without a further check.
    const repository::DocumentKind &kind = *description.kind;
    QString out = QStringLiteral("Kind: %1 [%2], folder %3, extension %4\n")
                      .arg(kind.title, kind.tag, kind.folder, kind.extension);
    // Each section is written as its bracketed name followed by its fields in order.
    for (const repository::DescribedSection &section : description.sections) {
        out += u'[' + section.name + QStringLiteral("]\n");
        for (const repository::DescribedField &field : section.fields)
            appendValue(out, field.label, field.value);
    }
    writeText(io, out);
    return 0;
}

const CommandRegistration
    docShowCommand({{QStringLiteral("doc"), QStringLiteral("show")},
                    {QStringLiteral("doc show FILE   (a stored object document, secrets masked)")},
                    docShow});

} // namespace

} // namespace kivo::cli
