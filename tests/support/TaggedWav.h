/*
 * Builds the whole WAV in memory: a RIFF header, a PCM fmt chunk for 8000 Hz 16-bit mono, a LIST
 * INFO chunk with INAM and IART, and a data chunk of zero samples.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

/// A silent mono WAV of `seconds` with RIFF INFO title and artist tags, for real players to play
/// without an audio device.
namespace TaggedWav {

inline QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

inline QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The size field counts the text and its terminator but not the pad byte: "abc" gives size 4 and
// no pad, "ab" gives size 3 and a pad.
inline QByteArray infoChunk(const char* id, const QByteArray& text)
{
    QByteArray value = text + '\0';
    if (value.size() % 2)
        value += '\0';
    return QByteArray(id, 4) + le32(quint32(text.size() + 1)) + value;
}

inline QByteArray make(int seconds, const QByteArray& title, const QByteArray& artist)
{
    const quint32 rate = 8000;
    // Two bytes per sample at 8000 Hz is 16000 bytes a second, so 10 s gives 160000 bytes.
    const QByteArray samples(int(rate * 2 * seconds), '\0');
    const QByteArray format = QByteArray("fmt ") + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate * 2) +
                              le16(2) + le16(16);
    const QByteArray info = QByteArray("INFO") + infoChunk("INAM", title) + infoChunk("IART", artist);
    const QByteArray list = QByteArray("LIST") + le32(quint32(info.size())) + info;
    const QByteArray data = QByteArray("data") + le32(quint32(samples.size())) + samples;
    const QByteArray body = QByteArray("WAVE") + format + list + data;
    // The RIFF size counts everything after its own field, which is `body`.
    return QByteArray("RIFF") + le32(quint32(body.size())) + body;
}

} // namespace TaggedWav
