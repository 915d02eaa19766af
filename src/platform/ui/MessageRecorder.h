#pragma once

#include "platform/ui/MessageService.h"

#include <QList>

// Stands in for the dialogs while it lives: records every message and answers questions
// from a script (then with the first of the message's buttons).
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    void answerNext(QMessageBox::StandardButton answer) { m_answers.append(answer); }

    const QList<MessageService::Message> &messages() const { return m_messages; }
    QStringList texts() const;
    void clear() { m_messages.clear(); }

    // Called with each message as it is recorded, for a test to look at the program then.
    std::function<void(const MessageService::Message &)> onMessage;

private:
    QList<MessageService::Message> m_messages;
    QList<QMessageBox::StandardButton> m_answers;
};
