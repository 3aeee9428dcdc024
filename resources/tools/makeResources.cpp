// Draws the panel's icon and delete mark and synthesises its two sounds.
// Run once to refresh the files in resources/ (they are committed):
//   QT_QPA_PLATFORM=offscreen build/bin/korvelMakeResources resources
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace {
// One rate serves tone lengths, silence and the WAV header, so changing it here keeps pitch and
// duration.
constexpr int kSampleRate = 22050;

// Appends at the end, so successive calls play one after another. Frequency is in hertz; volume
// must stay within 0 to 1, or the 16-bit samples can overflow.
void appendTone(std::vector<qint16>& samples, double frequency, double seconds, double volume)
{
    const int count = static_cast<int>(seconds * kSampleRate);
    for (int i = 0; i < count; ++i) {
        // Time restarts at 0 for each tone, so each one starts from silence, reaches full level
        // after 5 ms (about 110 samples) and has decayed to exp(-4), under 2 %, at its end.
        const double t = static_cast<double>(i) / kSampleRate;
        // A quick attack and an exponential decay keep the sound soft.
        const double envelope = std::min(1.0, t / 0.005) * std::exp(-4.0 * t / seconds);
        const double value = std::sin(2.0 * M_PI * frequency * t) + 0.3 * std::sin(4.0 * M_PI * frequency * t);
        // The sine and its 0.3 overtone add up to 1.3 at most; dividing by that keeps the peak
        // within 32767 at volume 1.
        samples.push_back(static_cast<qint16>(std::lround(volume * envelope * value / 1.3 * 32767.0)));
    }
}

void appendSilence(std::vector<qint16>& samples, double seconds)
{
    samples.insert(samples.end(), static_cast<size_t>(seconds * kSampleRate), 0);
}

// Writes mono 16-bit PCM: a 44-byte header, then the samples. An existing file is replaced; false
// means that opening or writing failed.
bool writeWav(const QString& path, const std::vector<qint16>& samples)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    // RIFF numbers are little-endian, while QDataStream writes big-endian by default.
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = static_cast<quint32>(samples.size() * 2);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts what follows this field: 36 header bytes plus the samples. The chime's
    // 8820 samples make 17640 data bytes, so 17676 is written.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kSampleRate) << quint32(kSampleRate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (qint16 s : samples)
        out << s;
    return out.status() == QDataStream::Ok;
}

QImage drawIcon()
{
    // A new QImage holds undefined pixels and this format has no transparency, so the gradient has
    // to cover the whole square before anything else is drawn.
    QImage image(256, 256, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, 256);
    background.setColorAt(0, QColor(18, 44, 92));
    background.setColorAt(1, QColor(8, 20, 44));
    p.fillRect(image.rect(), background);
    // Candles rising from left to right: the panel's business in one glance.
    const int bodies[][4] = {{40, 150, 190, 1}, {84, 120, 170, 0}, {128, 100, 150, 1}, {172, 60, 120, 1}};
    // Each row is left edge, top, bottom and colour flag (1 red, 0 green). The wick runs through
    // the middle of the 36-pixel body and 22 pixels past both ends: the first candle's goes from y
    // 128 to 212 at x 58.
    for (const auto& c : bodies) {
        const QColor colour = c[3] ? QColor(230, 57, 70) : QColor(46, 204, 113);
        p.setPen(QPen(colour, 4));
        p.drawLine(c[0] + 18, c[1] - 22, c[0] + 18, c[2] + 22);
        p.fillRect(QRect(c[0], c[1], 36, c[2] - c[1]), colour);
    }
    QPainterPath trend;
    trend.moveTo(30, 210);
    trend.cubicTo(90, 200, 150, 130, 226, 50);
    p.setPen(QPen(QColor(255, 204, 0), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(trend);
    return image;
}

// The Windows icon file: one PNG-compressed image per size (read by every
// Windows since Vista), so the shell picks a sharp one at each scale.
bool writeIco(const QString& path, const QImage& source)
{
    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    std::vector<QByteArray> images;
    // All sizes are encoded before the file is opened: the directory needs every byte length in
    // advance, and a failed encoding leaves an existing icon file untouched.
    for (int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        const QImage scaled = source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        if (!scaled.save(&buffer, "PNG"))
            return false;
        images.push_back(png);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint16 count = static_cast<quint16>(images.size());
    out << quint16(0) << quint16(1) << count;
    // Image data starts after the 6-byte header and one 16-byte entry per image: with seven sizes
    // the first image lies at 118, each later one where its predecessor ends.
    quint32 offset = 6 + 16 * count;
    for (std::size_t i = 0; i < images.size(); ++i) {
        // A width or height of 256 is written as 0.
        const quint8 side = static_cast<quint8>(sizes[i] == 256 ? 0 : sizes[i]);
        out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32) << quint32(images[i].size())
            << offset;
        offset += static_cast<quint32>(images[i].size());
    }
    // The images must follow in the order of their entries, or the offsets would point at the
    // wrong ones.
    for (const QByteArray& png : images)
        out.writeRawData(png.constData(), png.size());
    return out.status() == QDataStream::Ok;
}

QImage drawDeleteMark()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    // Clears the undefined pixels of the new image, so the corners outside the disc stay
    // transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(220, 53, 69));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(22, 22));
    p.drawLine(QPointF(22, 10), QPointF(10, 22));
    return image;
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // "--icon <file.png>": only the icon, as a PNG, for the desktop entry of an installation.
    if (argc == 3 && QByteArray(argv[1]) == "--icon")
        return drawIcon().save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
    // "--ico <file.ico>": the icon of the Windows programs.
    if (argc == 3 && QByteArray(argv[1]) == "--ico")
        return writeIco(QString::fromLocal8Bit(argv[2]), drawIcon()) ? 0 : 1;
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));

    std::vector<qint16> chime;
    appendTone(chime, 1046.5, 0.12, 0.6);
    appendTone(chime, 1568.0, 0.28, 0.6);

    std::vector<qint16> stops;
    appendTone(stops, 330.0, 0.14, 0.7);
    appendSilence(stops, 0.06);
    appendTone(stops, 262.0, 0.20, 0.7);

    bool ok = drawIcon().save(out.filePath(QStringLiteral("MT5 Future Icon.jpg")), "JPG", 92);
    // The write stands before "&& ok" so that it runs even after an earlier failure; one failure
    // still makes the exit code 1.
    ok = writeIco(out.filePath(QStringLiteral("korvel.ico")), drawIcon()) && ok;
    ok = drawDeleteMark().save(out.filePath(QStringLiteral("delete.png")), "PNG") && ok;
    ok = writeWav(out.filePath(QStringLiteral("ok.wav")), chime) && ok;
    ok = writeWav(out.filePath(QStringLiteral("stops.wav")), stops) && ok;
    return ok ? 0 : 1;
}
