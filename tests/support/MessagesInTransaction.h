#pragma once

#include "platform/db/Database.h"
#include "platform/ui/MessageRecorder.h"
#include "services/U_Datamodule_Library.h"

#include <QStringList>

// The messages shown while the module's connection had a transaction open. There should be
// none: every other terminal's save waits on that transaction's locks until the clerk answers.
class MessagesInTransaction
{
public:
    explicit MessagesInTransaction(MessageRecorder &recorder) : m_recorder(recorder)
    {
        recorder.onMessage = [this](const MessageService::Message &message) {
            if (moduleDatabase().inTransaction())
                m_texts.append(message.text);
        };
    }
    ~MessagesInTransaction() { m_recorder.onMessage = {}; }
    MessagesInTransaction(const MessagesInTransaction &) = delete;
    MessagesInTransaction &operator=(const MessagesInTransaction &) = delete;

    const QStringList &texts() const { return m_texts; }

private:
    MessageRecorder &m_recorder;
    QStringList m_texts;
};
