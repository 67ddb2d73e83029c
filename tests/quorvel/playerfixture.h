#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTest>
#include <memory>

#include "eventually.h"
#include "platform/app/app.h"
#include "platform/app/messagebox.h"
#include "platform/sound/sound.h"
#include "quorvel/frmquorvel.h"
#include "standins.h"
#include "testutils.h"

// A drive c: in a sandbox, the player's boxes and sounds answered by the test, and the ending counted.
class PlayerFixture {
public:
    PlayerFixture()
        : m_drive("DRIVE_C", QFile::encodeName(m_box.path())),
          m_ending(StandIn::countEnds([this] { ++ends; })),
          m_messagesHook(StandIn::answerMessages([this](const QString& text, int buttons) {
              messages << text;
              return buttons == MessageBox::OkCancel ? answer : int(MessageBox::AnswerOk);
          })),
          m_plays(StandIn::hearPlays([this](const QString& path, int flags) {
              plays << QStringLiteral("%1 %2").arg(path).arg(flags);
              return soundsPlay;
          })) {}

    void writeLists(const QByteArray& pictures, const QByteArray& sounds) {
        writeFile(m_box.file("pictures.txt"), pictures);
        writeFile(m_box.file("sounds.txt"), sounds);
    }

    // A red picture in c:, saved in a format by its writer.
    void writePicture(const QString& name, QSize size, const char* format) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(m_box.file(name), format));
    }

    // Starts a player and waits until it has loaded its lists.
    std::unique_ptr<frmQuorvel> startPlayer(const ShowOptions& options = {}) {
        auto window = std::make_unique<frmQuorvel>(nullptr, options);
        window->setChance(Chance(7));
        window->start();
        waitForLists(*window);
        return window;
    }
    static void waitForLists(frmQuorvel& window) { EXPECT_EVENTUALLY(window.listsLoaded(), 5000); }
    // A step's picture is read on a thread; the step shows once it is there.
    static void waitForStep(frmQuorvel& window) { EXPECT_EVENTUALLY(!window.stepPending(), 5000); }

    SandBox m_box;
    QStringList messages;
    QStringList plays;
    int answer = MessageBox::AnswerOk;
    bool soundsPlay = true;  // what a play answers: whether the sound started
    int ends = 0;

private:
    EnvGuard m_drive;
    Restore m_ending;
    Restore m_messagesHook;
    Restore m_plays;
};
