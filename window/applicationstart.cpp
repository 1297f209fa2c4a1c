#include "window/applicationstart.h"

#include "terminal/errorline.h"

#include <QStringList>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace
{

// Qt's messages while the application is made: held back, as on failure they would only repeat
// the one line said instead, and passed on once the window system is open.
struct HeldMessage {
    QtMsgType type;
    QString category;
    QString text;
};

std::mutex heldMutex;
std::vector<HeldMessage> held;
QtMessageHandler passOn = nullptr;

void sayNoDisplay()
{
    // Qt names what failed in a platform warning ("could not connect to display :1").
    QString reason = QStringLiteral("no display or window system could be reached");
    for (const HeldMessage& message : held) {
        if (message.category.startsWith(QLatin1String("qt.qpa"))) {
            reason = message.text.trimmed();
            break;
        }
    }
    printErrorLine("quellon-debug-terminal",
                   QStringLiteral("cannot open the window: %1").arg(reason));
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::lock_guard lock(heldMutex);
    if (type == QtFatalMsg) {
        sayNoDisplay();
        // Qt aborts after a fatal message, which leaves a core for what is no crash.
        std::_Exit(EXIT_FAILURE);
    }
    held.push_back({type, QString::fromUtf8(context.category), text});
}

void passOnHeld()
{
    std::lock_guard lock(heldMutex);
    for (const HeldMessage& message : held) {
        const QByteArray category = message.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        passOn(message.type, context, message.text);
    }
    held.clear();
}

} // namespace

std::unique_ptr<QApplication> startApplication(int& argc, char** argv)
{
    passOn = qInstallMessageHandler(holdMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(passOn);
    passOnHeld();
    return application;
}
