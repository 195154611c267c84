#include "MenuActions.h"

#include "Settings.h"

void MenuActions::setUpAgain()
{
    Settings::set(QStringLiteral("setupDone"), false);
    Settings::sync();
}
