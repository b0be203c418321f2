#pragma once

#include "src/pages/PageScreen.h"

namespace kivo {

// The "Internet Explorer" page screen: the menu's SAP_IDES_ECC6 page and the WebGUI of a
// connection that chose Internet Explorer.
class TfrmBrowser1 final : public PageScreen
{
    Q_OBJECT

public:
    explicit TfrmBrowser1(Session &session, QWidget *parent = nullptr)
        : PageScreen(session, QStringLiteral("Internet Explorer Browser"), parent)
    {
    }
};

} // namespace kivo
