#include "core/LocalPath.h"

namespace LocalPath {
namespace {

constexpr char16_t kHeldByteBase = 0xDC00;

bool isHeldByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

/// Whether the unit at `i` holds a byte: a lone low surrogate in the held range (one that ends a
/// pair belongs to a character).
bool holdsByte(const QString& path, qsizetype i)
{
    return isHeldByte(path[i].unicode()) && !(i > 0 && QChar::isHighSurrogate(path[i - 1].unicode()));
}

bool holdsAnyByte(const QString& path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (holdsByte(path, i))
            return true;
    }
    return false;
}

/// The length of the valid UTF-8 sequence at `at`, 0 when the byte there does not start one.
int sequenceLength(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range, narrower after some leads
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace

QString fromBytes(const QByteArray& bytes)
{
    QString path;
    path.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const int length = sequenceLength(bytes, at);
        if (length == 0) {
            path.append(QChar(char16_t(kHeldByteBase + static_cast<unsigned char>(bytes[at]))));
            ++at;
            continue;
        }
        path.append(QString::fromUtf8(bytes.constData() + at, length));
        at += length;
    }
    return path;
}

QByteArray toBytes(const QString& path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype start = 0; // the first unit not yet written
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!holdsByte(path, i))
            continue;
        bytes.append(QStringView(path).mid(start, i - start).toUtf8());
        bytes.append(char(path[i].unicode() - kHeldByteBase));
        start = i + 1;
    }
    bytes.append(QStringView(path).mid(start).toUtf8());
    return bytes;
}

QString shown(const QString& path)
{
    QString text = path;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (holdsByte(path, i))
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

QUrl toUrl(const QString& path)
{
    if (!holdsAnyByte(path))
        return QUrl::fromLocalFile(path);
    return QUrl::fromEncoded("file://" + toBytes(path).toPercentEncoding("/"), QUrl::StrictMode);
}

QString fromUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    // Only a path with bytes that are not UTF-8 needs its encoded form read byte by byte.
    if (!path.contains(QChar::ReplacementCharacter))
        return path;
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return fromBytes(bytes);
}

} // namespace LocalPath
