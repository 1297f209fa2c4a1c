// quellon-x-selection set TEXT | get
//
// Another X client for the tests of the X primary selection: "set" takes the selection with TEXT,
// says "ready" and holds it until its input closes; "get" prints the selection's text (UTF-8) and
// ends. Exits 2 where the display has no selection.
#include <QClipboard>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        std::fputs("quellon-x-selection: this display has no X selection\n", stderr);
        return 2;
    }
    if (argc == 2 && std::strcmp(argv[1], "get") == 0) {
        std::fputs(clipboard->text(QClipboard::Selection).toUtf8().constData(), stdout);
        return 0;
    }
    if (argc != 3 || std::strcmp(argv[1], "set") != 0) {
        std::fputs("usage: quellon-x-selection set TEXT | get\n", stderr);
        return 2;
    }
    clipboard->setText(QString::fromUtf8(argv[2]), QClipboard::Selection);
    std::puts("ready");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char byte = 0;
        if (read(STDIN_FILENO, &byte, 1) <= 0)
            QGuiApplication::quit();
    });
    return QGuiApplication::exec();
}
