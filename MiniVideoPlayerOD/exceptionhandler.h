#pragma once

#include <QObject>

// The player's crash hook. A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) sends the main program the prepared "1|" from the crashing thread
// (only async-signal-safe calls) and then takes the signal's own course,
// which ends the process. At most once per installation.
//
// signal_Exception is for crashes the program notices itself on its own
// thread; a signal handler never emits it (Qt is not safe there).
class ExceptionHandler : public QObject
{
    Q_OBJECT
public:
    explicit ExceptionHandler(QObject *parent = nullptr) : QObject(parent) {}

signals:
    void signal_Exception();
};

// Stores the handler, prepares the crash message to the main program's
// endpoint and installs the filter for the fatal signals.
void installExceptionFilter(ExceptionHandler *handler);
