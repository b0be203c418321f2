// The code generator screen's "Get Fields" for a 400-field structure: from the gateway's answer
// to the grid shown, and the part of it that runs on the user-interface thread (the model taking
// the loaded table). The structure program's reply comes from an in-process transport.
#include "src/abap/generator/TfrmSAPCode_Generator1.h"
#include "src/format/Encoders.h"
#include "src/gateway/Transport.h"
#include "src/session/Session.h"
#include "src/ui/TextTableView.h"
#include "src/util/TextTableModel.h"
#include "tests/support/ScriptedPrompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

constexpr int Fields = 400;

QByteArray structureReply()
{
    QString text = QStringLiteral("[RESULT]\r\nPos;Key;Field;Domain;Description;Data Type;Lenght;Check Table;"
                                  "Data Type;Ref Table;Ref Field;\r\n");
    for (int i = 1; i <= Fields; ++i)
        text += QStringLiteral("%1;%2;FIELD%1;DOMAIN%1;Description of field %1 with the customer's text;C;%3;"
                               "T%1;CHAR;;;\r\n")
                    .arg(i)
                    .arg(i <= 3 ? QStringLiteral("X") : QString())
                    .arg(1 + i % 40);
    return (text + QStringLiteral("[END-RESULT]\r\n")).toUtf8();
}

// Answers every request at once: the core program document, then the structure reply.
class AnsweringTransport final : public kivo::gateway::Transport
{
public:
    kivo::gateway::HttpReply post(const kivo::gateway::HttpRequest &request) override
    {
        kivo::gateway::HttpReply reply;
        reply.status = kivo::gateway::HttpStatus::Ok;
        reply.httpCode = 200;
        if (request.body.contains("CORE_GET_STRUCTURE"))
            reply.body = (QStringLiteral("[SOURCE]\r\n") +
                          kivo::format::encodeSixBit(QStringLiteral("REPORT Z. '[TABLENAME]'."), 0) +
                          QStringLiteral("\r\n[END-SOURCE]\r\n"))
                             .toUtf8();
        else if (request.body.startsWith("qor_data/sap_abap_exe/"))
            reply.body = m_structure;
        return reply;
    }

private:
    const QByteArray m_structure = structureReply();
};

void BM_GetFields400(benchmark::State &state)
{
    AnsweringTransport transport;
    kivo::test::ScriptedPrompter prompter;
    kivo::SystemClock clock;
    kivo::Session session(transport, prompter, clock);
    kivo::SignedInAccount account;
    account.gvGatewayURL = QStringLiteral("http://gw:9900");
    account.gvSAPURL = QStringLiteral("http://gw:9010");
    account.gvClient = QStringLiteral("DEMO");
    account.gvEmail = QStringLiteral("me@example.com");
    account.gvPassword = QStringLiteral("pw");
    session.setAccount(account);
    kivo::TfrmSAPCode_Generator1 screen(session);
    screen.gvSAPGateway = account.gvSAPURL;
    screen.gvToken = QStringLiteral("T");
    screen.resize(1180, 720);
    screen.show();
    screen.tasks().waitForDone();
    screen.eStructureName->setText(QStringLiteral("ZWIDE"));

    // The model taking a loaded table is what the user-interface thread does during a load.
    double resetMs = 0;
    QElapsedTimer reset;
    QObject::connect(screen.StringGrid1->tableModel(), &QAbstractItemModel::modelAboutToBeReset,
                     [&reset] { reset.start(); });
    QObject::connect(screen.StringGrid1->tableModel(), &QAbstractItemModel::modelReset,
                     [&reset, &resetMs] { resetMs = double(reset.nsecsElapsed()) / 1e6; });
    for (auto _ : state) {
        screen.bGetFieldsClick();
        screen.tasks().waitForDone();
        screen.StringGrid1->viewport()->repaint();
        if (screen.StringGrid1->table().rowCount() != Fields + 1)
            state.SkipWithError("the grid was not loaded");
    }
    state.counters["ui_thread_reset_ms"] = resetMs;
}
BENCHMARK(BM_GetFields400)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
