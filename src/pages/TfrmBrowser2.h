#pragma once

#include "src/pages/PageScreen.h"

namespace kivo {

// The "Edge" page screen: every other menu page and the WebGUI of a connection that chose
// Microsoft Edge.
class TfrmBrowser2 final : public PageScreen
{
    Q_OBJECT

public:
    explicit TfrmBrowser2(Session &session, QWidget *parent = nullptr)
        : PageScreen(session, QStringLiteral("Edge Browser"), parent)
    {
    }
};

} // namespace kivo
