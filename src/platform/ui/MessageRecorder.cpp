#include "platform/ui/MessageRecorder.h"

MessageRecorder::MessageRecorder()
{
    MessageService::setPresenter([this](const MessageService::Message &message) {
        m_messages.append(message);
        if (onMessage)
            onMessage(message);
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        for (int bit = 0; bit < 32; ++bit)
            if (message.buttons.testFlag(QMessageBox::StandardButton(1u << bit)))
                return QMessageBox::StandardButton(1u << bit);
        return QMessageBox::Ok;
    });
}

MessageRecorder::~MessageRecorder() { MessageService::setPresenter({}); }

QStringList MessageRecorder::texts() const
{
    QStringList result;
    for (const auto &message : m_messages)
        result.append(message.text);
    return result;
}
