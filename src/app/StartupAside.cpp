#include "app/StartupAside.h"

#include "shell/windows/Icons.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QThread>

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace startup {

namespace {

std::shared_future<void>& fontConfig()
{
    static std::shared_future<void> read;
    return read;
}

// Runs `work` on a thread of its own; an invalid future when no thread can be started, and the
// caller then does without.
template <typename Work>
auto aside(Work work) -> std::future<decltype(work())>
{
    try {
        return std::async(std::launch::async, std::move(work));
    } catch (const std::system_error&) {
        return {};
    }
}

}  // namespace

void readFontConfigAside()
{
    fontConfig() = aside([] { FcInit(); }).share();
}

void awaitFontConfig()
{
    if (fontConfig().valid())
        fontConfig().wait();
}

std::future<void> prepareWindowsAside()
{
    auto pictures = std::make_shared<std::promise<icons::SplashPictures>>();
    icons::useSplashPictures(pictures->get_future().share());
    auto prepared = aside([pictures] {
        try {
            pictures->set_value(icons::drawSplashPictures());
        } catch (const std::bad_alloc&) {
            pictures->set_value({});  // the splash draws its own
        }
        // A picture read without a format to go by asks every picture plugin whether it can read
        // it, loading each, as the toolbar's first picture does.
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        QImage(1, 1, QImage::Format_ARGB32).save(&out, "PNG");
        QBuffer in(&png);
        in.open(QIODevice::ReadOnly);
        QImageReader(&in).format();
        // The icons' engine, loaded with the first icon made.
        icons::appIcon();
    });
    if (!prepared.valid())
        icons::useSplashPictures({});
    return prepared;
}

OpenedAside::OpenedAside(const ConnectionTarget& target)
    : m_target(target), m_opened(aside([target, user = QThread::currentThread()] {
          DbError err;
          auto db = Database::open(target, &err);
          // Its notices are the thread's that uses the connection: their signals, timers and
          // children live there, not on this thread, which ends.
          if (db)
              db->notices().moveToThread(user);
          return std::make_pair(std::move(db), err);
      }))
{
}

std::unique_ptr<Database> OpenedAside::open(const ConnectionTarget& target, DbError* err)
{
    if (!m_opened.valid() || target.toLine() != m_target.toLine() || target.schemaName != m_target.schemaName)
        return Database::open(target, err);
    auto [db, why] = m_opened.get();
    if (!db && err)
        *err = why;
    return std::move(db);
}

}  // namespace startup
