// The ABAP source view on a 50 000-line program: opening and painting it, and one keystroke
// in its middle (restyle, paint and the keyword lookup the editor runs on every key). The same
// steps with QScintilla's own C++ lexer, on the same text, are the peer.
//
// Most of a keystroke's time in the middle of a large source is QScintilla's own: its
// accessibility support counts the characters from the start of the text to the edit and to
// the caret on every change (about 1.2 MB here), with any lexer. restyleAndLookup shows the
// editor's own share.
#include "src/abap/SourceEditing.h"
#include "src/format/Sections.h"
#include "src/ui/CodeEditor.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexercustom.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int SourceLines = 50000;

const QString &largeSource()
{
    static const QString text = [] {
        const QStringList block{
            QStringLiteral("*----------------------------------------------------------------------*"),
            QStringLiteral("FORM read_orders_%1 USING iv_bukrs TYPE bukrs"),
            QStringLiteral("                  CHANGING ct_orders TYPE ty_orders."),
            QStringLiteral("  DATA: ls_order TYPE ty_order,     \" one order"),
            QStringLiteral("        lv_count TYPE i VALUE 0,"),
            QStringLiteral("        lv_text  TYPE string."),
            QStringLiteral("  SELECT vbeln erdat netwr FROM vbak INTO TABLE ct_orders"),
            QStringLiteral("    WHERE bukrs_vf = iv_bukrs AND netwr > '1000.00'."),
            QStringLiteral("  LOOP AT ct_orders INTO ls_order."),
            QStringLiteral("    lv_count = lv_count + 1."),
            QStringLiteral("    lv_text = |Order { ls_order-vbeln } of { ls_order-erdat DATE = USER }|."),
            QStringLiteral("    IF ls_order-netwr >= 250000 OR sy-subrc <> 0."),
            QStringLiteral("      WRITE: / 'Large order:', ls_order-vbeln, `it``s big`."),
            QStringLiteral("    ELSE."),
            QStringLiteral("      CONCATENATE lv_text 'checked' INTO lv_text SEPARATED BY space."),
            QStringLiteral("    ENDIF."),
            QStringLiteral("  ENDLOOP."),
            QStringLiteral("  \" %1 orders read for the company code"),
            QStringLiteral("ENDFORM.                    \"read_orders_%1"),
            QString(),
        };
        QString source;
        source.reserve(SourceLines * 48);
        for (int i = 0; i < SourceLines; ++i) {
            // Only the lines with a place for it take the block's number.
            const QString &line = block.at(i % block.size());
            source += (line.contains(u'%') ? line.arg(i / block.size()) : line) + QStringLiteral("\r\n");
        }
        return source;
    }();
    return text;
}

const QStringList &keywordFile()
{
    static const QStringList keywords = [] {
        QFile file(QStringLiteral(KIVO_DATA_DIR "/lib/sap_abap_keyword.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        return kivo::format::splitLines(QString::fromUtf8(file.readAll()));
    }();
    return keywords;
}

enum class Lexer { Abap, PeerCpp };

// Counts the paints of the view, so a run shows that each key was painted.
class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

void useLexer(kivo::CodeEditor &editor, Lexer lexer)
{
    if (lexer == Lexer::PeerCpp)
        editor.setLexer(new QsciLexerCPP(&editor));
}

// What the user waits for after "Open": a new view, the text in it, the first paint.
void openAndPaint(benchmark::State &state, Lexer lexer)
{
    for (auto _ : state) {
        kivo::CodeEditor editor(kivo::CodeEditor::Language::Abap);
        useLexer(editor, lexer);
        editor.resize(1200, 800);
        editor.setSourceText(largeSource());
        editor.show();
        editor.viewport()->repaint();
        benchmark::DoNotOptimize(editor.lines());
    }
    state.counters["lines"] = SourceLines;
}

// One key typed in the middle of the source, on a new word "SE": alternately "L" and
// Backspace. Each is the edit, the restyle, the keyword lookup on the word at the caret
// (SELECT, SELECT-OPTIONS … match) and the paint of what the key changed, as the event loop
// delivers it.
void keystrokeInTheMiddle(benchmark::State &state, Lexer lexer)
{
    kivo::CodeEditor editor(kivo::CodeEditor::Language::Abap);
    useLexer(editor, lexer);
    editor.resize(1200, 800);
    editor.setSourceText(largeSource());
    editor.show();
    const int line = SourceLines / 2 + 19; // an empty line
    editor.setCursorPosition(line, 0);
    editor.insert(QStringLiteral("SE"));
    editor.setCursorPosition(line, 2);
    editor.ensureLineVisible(line);
    editor.viewport()->repaint();
    PaintCounter counter;
    editor.viewport()->installEventFilter(&counter);
    bool letter = true;
    qsizetype found = 0;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, letter ? Qt::Key_L : Qt::Key_Backspace, Qt::NoModifier,
                        letter ? QStringLiteral("L") : QString());
        QApplication::sendEvent(&editor, &press);
        const QString word =
            kivo::abap::wordAt(editor.lineText(editor.caretLine()), editor.caretColumn() - 1);
        found += kivo::abap::keywordCandidates(keywordFile(), word).size();
        QApplication::processEvents();
        letter = !letter;
    }
    state.counters["candidates_per_key"] = double(found) / double(state.iterations());
    state.counters["paints_per_key"] = double(counter.paints) / double(state.iterations());
}

// The editor's own share of a keystroke: restyling the edited line and looking the word up in
// the keyword list (what the lexer and the completion add to QScintilla's key handling).
void restyleAndLookup(benchmark::State &state)
{
    kivo::CodeEditor editor(kivo::CodeEditor::Language::Abap);
    editor.setSourceText(largeSource());
    auto *lexer = static_cast<QsciLexerCustom *>(editor.lexer());
    const int line = SourceLines / 2 + 10;
    const int start = editor.positionFromLineIndex(line, 0);
    const int end = start + int(editor.SendScintilla(QsciScintillaBase::SCI_LINELENGTH, line));
    qsizetype found = 0;
    for (auto _ : state) {
        lexer->styleText(start, end);
        found += kivo::abap::keywordCandidates(keywordFile(), QStringLiteral("SEL")).size();
    }
    benchmark::DoNotOptimize(found);
}

BENCHMARK_CAPTURE(openAndPaint, abap, Lexer::Abap)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openAndPaint, peer_cpp_lexer, Lexer::PeerCpp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystrokeInTheMiddle, abap, Lexer::Abap)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keystrokeInTheMiddle, peer_cpp_lexer, Lexer::PeerCpp)->Unit(benchmark::kMillisecond);
BENCHMARK(restyleAndLookup)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    largeSource(); // the input exists before anything is measured
    keywordFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
