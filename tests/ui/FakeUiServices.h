#pragma once
// Answers every modal question without a person, and records what was asked.
#include "ui/UiServices.h"

#include <QList>
#include <deque>
#include <functional>

struct RecordedMessage {
    QString text;
    QString title;
    MsgIcon icon;
    MsgButtons buttons;
};

class FakeUiServices : public UiServices
{
public:
    // Queued answers; when a queue is empty the fake cancels (or answers Ok for an Ok box).
    std::deque<MsgAnswer> messageAnswers;
    std::deque<std::optional<QString>> fileAnswers;
    std::deque<std::optional<QColor>> colorAnswers;
    std::deque<std::optional<QFont>> fontAnswers;
    std::deque<QString> inputAnswers;

    QList<RecordedMessage> messages;
    QList<FileDialogRequest> fileRequests;
    QList<QColor> colorRequests;
    QList<QFont> fontRequests; // the font each font dialog opened on
    QList<QString> inputPrompts;
    QList<QString> inputTitles;
    QList<QString> inputDefaults;
    int beeps = 0;
    // Called while a message box would be open (e.g. to check the window's state then).
    std::function<void(const RecordedMessage&)> onMessage;

    MsgAnswer messageBox(QWidget*, const QString& text, const QString& title, MsgIcon icon,
        MsgButtons buttons, MsgAnswer) override
    {
        RecordedMessage m { text, title, icon, buttons };
        messages.append(m);
        if (onMessage)
            onMessage(m);
        if (!messageAnswers.empty()) {
            MsgAnswer a = messageAnswers.front();
            messageAnswers.pop_front();
            return a;
        }
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
    }
    void beep() override { ++beeps; }
    std::optional<QString> fileDialog(QWidget*, const FileDialogRequest& req) override
    {
        fileRequests.append(req);
        return pop(fileAnswers);
    }
    std::optional<QColor> colorDialog(QWidget*, const QColor& initial) override
    {
        colorRequests.append(initial);
        return pop(colorAnswers);
    }
    std::optional<QFont> fontDialog(QWidget*, const QFont& initial) override
    {
        fontRequests.append(initial);
        return pop(fontAnswers);
    }
    QString inputBox(
        QWidget*, const QString& prompt, const QString& title, const QString& defaultText) override
    {
        inputPrompts.append(prompt);
        inputTitles.append(title);
        inputDefaults.append(defaultText);
        if (inputAnswers.empty())
            return QString();
        QString s = inputAnswers.front();
        inputAnswers.pop_front();
        return s;
    }

private:
// GCC 12 takes the string of a moved optional<QString> for uninitialised (a false positive
// that -Werror would turn into a failed build).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    template <typename T> static std::optional<T> pop(std::deque<std::optional<T>>& q)
    {
        if (q.empty())
            return std::nullopt;
        std::optional<T> v(std::move(q.front()));
        q.pop_front();
        return v;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
};
