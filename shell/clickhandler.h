#pragma once

#include <QAbstractButton>
#include <exception>

#include "shell/errordisplay.h"

// Connects a button's click to a window's handler that may throw. An
// exception never travels back through Qt's signal machinery: it reaches
// the default error display, the step that failed stays unfinished, and
// the window goes on.
template <class Window> void ConnectClick(QAbstractButton* button, Window* window, void (Window::*handler)())
{
    QObject::connect(button, &QAbstractButton::clicked, window, [window, handler] {
        try {
            (window->*handler)();
        } catch (const std::exception& error) {
            ShowException(error);
        }
    });
}
