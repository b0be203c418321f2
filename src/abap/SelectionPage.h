#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kivo::abap {

// One input of the report page's selection form, read from a PARAMETERS or SELECT-OPTIONS
// declaration. Name and default value are upper case; the label keeps the source's case.
struct SelectionInput
{
    QString name;
    QString label;
    QString defaultValue;
    bool parameter = false;    // the line declares PARAMETERS
    bool selectOption = false; // the line declares SELECT-OPTIONS (a line may do both)
};

// What one source line declares; no value when it declares neither.
std::optional<SelectionInput> readSelectionInput(const QString &sourceLine);

// The HTML selection page of the report page: a table with one row per parameter and one
// pair of low/high inputs per select-option, in source order. Each input is named after the
// ABAP name it fills; its value is the posted one or the declared default. Lines are matched
// anywhere, also inside comments.
QStringList selectionPageLines(const QString &source);
// The same, every line followed by CR LF, as the editor and kivo-cli give it.
QString selectionPage(const QString &source);

} // namespace kivo::abap
