#pragma once

#include <QApplication>
#include <memory>

// Makes the program's QApplication. Where no window system can be reached (no display) Qt would
// abort with advice to reinstall; this says so in one line on stderr and exits with status 1.
// argc must outlive the application, as QApplication requires.
std::unique_ptr<QApplication> startApplication(int& argc, char** argv);
