// The barcode reader's packet framer on any bytes, arriving in any grouping. The input's first
// byte gives the lengths of the start and stop strings (its low and high half, up to 3 each),
// the second the longest line (the default when 0); the strings follow, then what the port
// receives. It is fed once whole and once in pieces of 1 to 8 bytes: with a stop string and no
// line dropped, both hand over the same packets, as a packet does not depend on how the port
// grouped its bytes, and none of them holds the stop string.

#include "platform/serial/ComPort.h"
#include "platform/serial/DataPacket.h"

#include "FuzzInput.h"

#include <QCoreApplication>

#include <optional>

namespace {

struct Framing
{
    QByteArray start;
    QByteArray stop;
    qsizetype maximumSize = DataPacket::defaultMaximumSize;
    QByteArray received;
};

std::optional<Framing> framingOf(const uint8_t *data, size_t size)
{
    if (size < 2)
        return std::nullopt;
    const qsizetype startLength = data[0] & 0x3;
    const qsizetype stopLength = (data[0] >> 4) & 0x3;
    if (size < size_t(2 + startLength + stopLength))
        return std::nullopt;
    const char *bytes = reinterpret_cast<const char *>(data);
    Framing framing;
    if (data[1] != 0)
        framing.maximumSize = data[1];
    framing.start = QByteArray(bytes + 2, startLength);
    framing.stop = QByteArray(bytes + 2 + startLength, stopLength);
    framing.received = QByteArray(bytes + 2 + startLength + stopLength, qsizetype(size) - 2 - startLength - stopLength);
    return framing;
}

struct Handed
{
    QStringList packets;
    int dropped = 0;
};

// What the framer hands over when the port receives `framing.received` in pieces
// (`inPieces`) or in one read.
Handed handedOver(const Framing &framing, bool inPieces)
{
    DataPacket framer;
    framer.startString = framing.start;
    framer.stopString = framing.stop;
    framer.maximumSize = framing.maximumSize;
    Handed handed;
    QObject::connect(&framer, &DataPacket::packet, [&](const QString &text) { handed.packets.append(text); });
    QObject::connect(&framer, &DataPacket::dropped, [&] { ++handed.dropped; });
    for (qsizetype at = 0; at < framing.received.size();) {
        const qsizetype piece = inPieces ? 1 + quint8(framing.received[at]) % 8 : framing.received.size();
        framer.feed(framing.received.mid(at, piece));
        at += piece;
        // Packets are handed over from the event loop.
        QCoreApplication::sendPostedEvents(&framer);
    }
    return handed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_datapacket";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    const std::optional<Framing> framing = framingOf(data, size);
    if (!framing)
        return 0;
    const Handed whole = handedOver(*framing, false);
    const Handed inPieces = handedOver(*framing, true);
    if (framing->stop.isEmpty())
        return 0;
    const QString stop = QString::fromLatin1(framing->stop);
    for (const QString &packet : whole.packets + inPieces.packets)
        fuzzRequire(!packet.contains(stop), "a packet ends before its stop string");
    if (whole.dropped == 0 && inPieces.dropped == 0)
        fuzzRequire(whole.packets == inPieces.packets, "the packets do not depend on how the bytes were grouped");
    return 0;
}
