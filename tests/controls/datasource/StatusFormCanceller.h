/*
 * Plays the operator from inside the event loop: a zero-interval timer polls while the code under
 * test processes events, and the first enabled Cancel button on a matching form is clicked, after
 * which the polling ends.
 */
#pragma once

#include "common/frmStatus.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>

// Presses Cancel on the progress form, as the operator would, the first time
// events run while the form shows a message that the condition accepts.
class StatusFormCanceller : public QObject
{
public:
    explicit StatusFormCanceller(std::function<bool(const QString &message)> condition)
        : m_condition(std::move(condition))
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &StatusFormCanceller::poll);
        m_timer.start();
    }

    bool pressed() const { return m_pressed; }
    QString messageWhenPressed() const { return m_message; }

    static frmStatus *visibleForm()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *form = qobject_cast<frmStatus *>(widget); form && form->isVisible())
                return form;
        }
        return nullptr;
    }

private:
    void poll()
    {
        frmStatus *form = visibleForm();
        // Without a match the timer keeps running, so the next round of events tries again; the
        // same holds while Cancel is disabled.
        if (!form || !m_condition(form->statusMessage()))
            return;
        for (QPushButton *button : form->findChildren<QPushButton *>()) {
            if (button->text().remove(QLatin1Char('&')) == QLatin1String("Cancel") && button->isEnabled()) {
                // The message is taken before the click, whose handlers run at once and may change
                // it.
                m_message = form->statusMessage();
                button->click();
                m_pressed = true;
                m_timer.stop();
                return;
            }
        }
    }

    std::function<bool(const QString &)> m_condition;
    QTimer m_timer;
    bool m_pressed = false;
    QString m_message;
};
