#include "MenuViewModel.h"

#include <Log.h>

MenuViewModel::MenuViewModel(QObject* parent)
    : QObject(parent)
{
    CLOG_DEBUG(Corvane::LogTag::None, "MenuViewModel()");
}

MenuViewModel::~MenuViewModel()
{
    CLOG_DEBUG(Corvane::LogTag::None, "~MenuViewModel()");
}

void MenuViewModel::setLoginStatus(bool status)
{
    m_loginStatus = status;
    emit LoginStatusChangedEvent(status);
}
