#include "app/SettingsModel.h"
#include "core/JsonFileUserDefaults.h"
#include "platform/linux/StandardErrorSystemLog.h"
#include "platform/linux/XdgAutostartLoginItemService.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    JsonFileUserDefaults defaults(JsonFileUserDefaults::standardPath());
    XdgAutostartLoginItemService loginItems(QCoreApplication::applicationFilePath());
    StandardErrorSystemLog log;
    SettingsModel settings(defaults, loginItems, log);

    return app.exec();
}
