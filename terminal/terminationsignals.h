#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a session that ends, kill, Ctrl+C in the terminal that started
// the program) as a Qt signal on the main thread, so the program ends as it does by itself (the
// window closed, the capture done), instead of dying with the device link running.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received();

private:
    static void onSignal(int number);
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};
