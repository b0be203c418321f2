// Generating programs and fragments for a 400-field structure (goal: any kind under 10 ms),
// and reading the structure program's 400 result lines into the field grid.
#include "src/abap/generator/CodeGenerator.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kivo::generator;

// Field count of the structure, including the MANDT and WAERS rows at positions 1 and 2.
constexpr int kFields = 400;

// Structure program result lines: a key, then a mix of the types the generators treat apart.
QStringList resultLines()
{
    // Field i takes kinds[i % 7], so field 3 gets "T;6;;TIMS;;" and field 7 "C;20;;CHAR;;".
    static const char *const kinds[] = {
        "C;20;;CHAR;;", "N;6;;NUMC;;", "D;8;;DATS;;", "T;6;;TIMS;;", "P;15;;CURR;ZBENCH;WAERS",
        "I;10;;INT4;;", "F;16;;FLTP;;"};
    // The header row with its column names as the structure program sends them.
    QStringList lines = {QStringLiteral(
        "Pos;Key;Field;Domain;Description;Data Type;Lenght;Check Table;Data Type;Ref Table;Ref "
        "Field;")};
    lines << QStringLiteral("0001;X;MANDT;MANDT;Client;C;3;T000;CLNT;;;");
    lines << QStringLiteral("0002;X;WAERS;WAERS;Currency key;C;5;TCURC;CUKY;;;");
    // Every 50th field (50, 100, … 400) is marked X as a key beside the first two; positions are
    // zero-padded to four digits, as 0050.
    for (int i = 3; i <= kFields; ++i)
        lines << QStringLiteral("%1;%2;FIELD%1;DOM%1;Description of field %1 with some words;%3;")
                     .arg(i, 4, 10, QLatin1Char('0'))
                     .arg(i % 50 == 0 ? QStringLiteral("X") : QString())
                     .arg(QLatin1String(kinds[i % 7]));
    return lines;
}

const GeneratorInput &input()
{
    // Built once and shared: every field is an output field, and the first ten fields that
    // fields() returns become select options.
    static const GeneratorInput in = [] {
        GeneratorInput g;
        g.structure = QStringLiteral("ZBENCH");
        g.programType = QStringLiteral("SAP Report");
        g.fields = FieldTable::fromResultLines(resultLines());
        for (const StructureField &f : g.fields.fields()) {
            g.outputFields << f.name;
            if (g.selectOptions.size() < 10)
                g.selectOptions << f.name;
        }
        return g;
    }();
    return in;
}

const LibraryTexts &libraries()
{
    // Four short library texts keyed by file name; generateProgram receives them for every program
    // kind.
    static const LibraryTexts texts = {
        {QStringLiteral("sap_lib_alv.src"),
         QString(40, u'*') + QStringLiteral("\nFORM FM_ALV_SHOW.\nENDFORM.\n")},
        {QStringLiteral("sap_lib_SelectOptionsGlobal01.src"),
         QStringLiteral(
             "PARAMETERS : P_MAXR TYPE I DEFAULT '[P_MAXR]',\n P_FILE(128) DEFAULT '[FILENAME]'.\n")},
        {QStringLiteral("sap_lib_common.src"), QStringLiteral("FORM FM_CLEAR.\nENDFORM.\n")},
        {QStringLiteral("sap_lib_ftp.src"), QStringLiteral("FORM FM_SEND_FILE_TO_FTP.\nENDFORM.\n")},
    };
    return texts;
}

void program(benchmark::State &state)
{
    const auto kind = ProgramKind(state.range(0));
    // A copy, so changing the program type for one kind leaves the shared input as it is.
    GeneratorInput in = input();
    // Html and Json are generated for "QOR Report", every other kind for "SAP Report".
    if (kind == ProgramKind::Html || kind == ProgramKind::Json)
        in.programType = QStringLiteral("QOR Report");
    qsizetype lines = 0;
    for (auto _ : state) {
        const GeneratedCode code = generateProgram(kind, in, libraries());
        lines = code.lines.size();
        benchmark::DoNotOptimize(code);
    }
    state.counters["lines"] = double(lines);
}
// One run per enum value from AlvGrid to TextFileFtp inclusive, which counts on the kinds between
// them having consecutive values.
BENCHMARK(program)
    ->ArgName("kind")
    ->DenseRange(int(ProgramKind::AlvGrid), int(ProgramKind::TextFileFtp))
    ->Unit(benchmark::kMillisecond);

void fragment(benchmark::State &state)
{
    const auto kind = Fragment(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(generateFragment(kind, input()));
}
// One run per fragment from Types to QorSelection inclusive, on the same condition of consecutive
// values.
BENCHMARK(fragment)
    ->ArgName("fragment")
    ->DenseRange(int(Fragment::Types), int(Fragment::QorSelection))
    ->Unit(benchmark::kMillisecond);

// Measures only the parsing of the 401 result lines (the header, MANDT, WAERS and 398 generated
// fields) into the field table.
void loadFields(benchmark::State &state)
{
    const QStringList lines = resultLines();
    for (auto _ : state)
        benchmark::DoNotOptimize(FieldTable::fromResultLines(lines));
}
BENCHMARK(loadFields)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
