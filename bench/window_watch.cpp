// Watches the viewer's window from outside, on a real X display (Xvfb with a window manager),
// as a user sees it: starts the viewer as a process and times its window title (found with
// xdotool) and the exact picture of the map box (screenshots of the box compared with a
// reference picture until they match). Used by scripts/bench-window.
//
//   quenby-bench-window-watch locate -- COMMAND...
//       starts COMMAND, waits until its window has stopped changing for 3 s and prints the map
//       box's geometry inside the window ("X Y W H"): the box is framed and its background is
//       the map's sky blue.
//   quenby-bench-window-watch start --box X,Y,W,H --reference PNG -- COMMAND...
//       prints "TITLE_S EXACT_S": seconds from the start to the title and to the exact picture.
//   quenby-bench-window-watch activate --box X,Y,W,H --reference PNG --times N -- COMMAND...
//       starts COMMAND, waits for the exact picture, then N times: covers the screen with a
//       window of its own, activates it, activates the viewer again and prints "EXACT_S RCHAR
//       READ_BYTES": seconds from the activation to the exact picture standing (still after a
//       second), and the bytes the viewer read meanwhile (/proc/PID/io).
// The viewer is killed at the end. Exit status 2 on bad usage, 1 when something timed out.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QThread>
#include <QPainter>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int PollMs = 5;
constexpr double TimeoutS = 60;
constexpr QRgb SkyBlue = 0xA6CAF0;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Pause(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
    QCoreApplication::processEvents();
}

struct Box {
    int X = 0, Y = 0, W = 0, H = 0;
};

class Viewer {
public:
    explicit Viewer(const std::vector<std::string>& command)
    {
        std::vector<char*> argv;
        for (const std::string& a : command)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        start_ = Clock::now();
        if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "cannot start %s\n", argv[0]);
            std::exit(2);
        }
    }
    ~Viewer()
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_t Pid() const { return pid_; }
    Clock::time_point Start() const { return start_; }

private:
    pid_t pid_ = 0;
    Clock::time_point start_;
};

// The id of the viewer's window once it has its document's title.
std::optional<WId> FindTitle(Clock::time_point start)
{
    while (Since(start) < TimeoutS) {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Quenby - ")});
        search.waitForFinished();
        const QByteArray out = search.readAllStandardOutput().trimmed();
        if (!out.isEmpty())
            return static_cast<WId>(out.split('\n').first().toULongLong());
        Pause(PollMs);
    }
    return std::nullopt;
}

QImage Grab(WId window, const Box& box)
{
    return QGuiApplication::primaryScreen()->grabWindow(window, box.X, box.Y, box.W, box.H).toImage().convertToFormat(QImage::Format_RGB32);
}

bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if ((p[x] & 0xFFFFFF) != (q[x] & 0xFFFFFF))
                return false;
    }
    return true;
}

// Waits until the box holds reference; seconds since start, or nullopt on the timeout.
std::optional<double> WaitExact(WId window, const Box& box, const QImage& reference, Clock::time_point start)
{
    while (Since(start) < TimeoutS) {
        if (SamePixels(Grab(window, box), reference))
            return Since(start);
        Pause(PollMs);
    }
    return std::nullopt;
}

struct ProcessIo {
    long long Rchar = 0;
    long long ReadBytes = 0;
};

ProcessIo ReadIo(pid_t pid)
{
    ProcessIo io;
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = 0;
    while (in >> key >> value) {
        if (key == "rchar:")
            io.Rchar = value;
        else if (key == "read_bytes:")
            io.ReadBytes = value;
    }
    return io;
}

void Activate(WId window)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
}

int Locate(const std::vector<std::string>& command)
{
    const Viewer viewer(command);
    const std::optional<WId> window = FindTitle(viewer.Start());
    if (!window)
        return 1;
    // The window stands still for 3 s: everything is drawn.
    QImage last;
    Clock::time_point stillSince = Clock::now();
    while (Since(stillSince) < 3) {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(*window).toImage().convertToFormat(QImage::Format_RGB32);
        if (!SamePixels(shot, last)) {
            last = shot;
            stillSince = Clock::now();
        }
        if (Since(viewer.Start()) > TimeoutS)
            return 1;
        Pause(50);
    }
    int left = last.width(), top = last.height(), right = -1, bottom = -1;
    for (int y = 0; y < last.height(); ++y)
        for (int x = 0; x < last.width(); ++x)
            if ((last.pixel(x, y) & 0xFFFFFF) == SkyBlue) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return 1;
    // The frame lies around the sky blue, one box pixel wide: QUENBY_BENCH_FRAME screen pixels
    // where the viewer runs at another pixel ratio.
    const char* frameText = std::getenv("QUENBY_BENCH_FRAME");
    const int frame = frameText ? std::max(1, std::atoi(frameText)) : 1;
    std::printf("%d %d %d %d\n", left - frame, top - frame, right - left + 1 + 2 * frame, bottom - top + 1 + 2 * frame);
    return 0;
}

int Start(const std::vector<std::string>& command, const Box& box, const QImage& reference)
{
    const Viewer viewer(command);
    const std::optional<WId> window = FindTitle(viewer.Start());
    if (!window)
        return 1;
    const double title = Since(viewer.Start());
    const std::optional<double> exact = WaitExact(*window, box, reference, viewer.Start());
    if (!exact)
        return 1;
    std::printf("%.3f %.3f\n", title, *exact);
    return 0;
}

class Cover : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), Qt::darkGray); }
};

int ActivateTimes(const std::vector<std::string>& command, const Box& box, const QImage& reference, int times)
{
    const Viewer viewer(command);
    const std::optional<WId> window = FindTitle(viewer.Start());
    if (!window || !WaitExact(*window, box, reference, viewer.Start()))
        return 1;
    Cover cover;
    cover.setGeometry(QGuiApplication::primaryScreen()->geometry());
    cover.show();
    for (int i = 0; i < times; ++i) {
        Pause(1000);
        Activate(cover.winId());
        Pause(500);
        const ProcessIo before = ReadIo(viewer.Pid());
        const Clock::time_point start = Clock::now();
        Activate(*window);
        // The exact picture may stand for a moment (the old one) before the load replaces it:
        // the time counts from the activation to the exact picture that then stays.
        std::optional<double> exactSince;
        while (Since(start) < TimeoutS) {
            const bool exact = SamePixels(Grab(*window, box), reference);
            const double now = Since(start);
            if (!exact)
                exactSince.reset();
            else if (!exactSince)
                exactSince = now;
            if (exactSince && now - *exactSince >= 1.0)
                break;
            Pause(PollMs);
        }
        if (!exactSince)
            return 1;
        const ProcessIo after = ReadIo(viewer.Pid());
        std::printf("%.3f %lld %lld\n", *exactSince, after.Rchar - before.Rchar, after.ReadBytes - before.ReadBytes);
        std::fflush(stdout);
    }
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: quenby-bench-window-watch locate|start|activate [--box X,Y,W,H] [--reference PNG] "
                         "[--times N] -- COMMAND...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc < 2)
        return Usage();
    const std::string mode = argv[1];
    Box box;
    QImage reference;
    int times = 5;
    std::vector<std::string> command;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            command.assign(argv + i + 1, argv + argc);
            break;
        }
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (a == "--box") {
            if (std::sscanf(value.c_str(), "%d,%d,%d,%d", &box.X, &box.Y, &box.W, &box.H) != 4)
                return Usage();
        } else if (a == "--reference") {
            reference = QImage(QString::fromStdString(value)).convertToFormat(QImage::Format_RGB32);
            if (reference.isNull())
                return Usage();
        } else if (a == "--times") {
            times = std::atoi(value.c_str());
        } else {
            return Usage();
        }
    }
    if (command.empty())
        return Usage();
    if (mode == "locate")
        return Locate(command);
    if (reference.isNull() || box.W <= 0)
        return Usage();
    if (mode == "start")
        return Start(command, box, reference);
    if (mode == "activate")
        return ActivateTimes(command, box, reference, times);
    return Usage();
}
