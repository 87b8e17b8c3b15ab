/*
 * A gtest fixture for the click-secret screen, which runs each test against a temporary vault
 * folder. SetUp points the fields' AppDir at that folder, catches every message box into
 * `messages` and answers it with `answer`, and gives decoys a clock that steps by a fixed amount;
 * TearDown removes both of these and clears any requested termination. showModally sets the mode
 * and picture, then queues `act` to run inside the screen's modal loop, with a watchdog that
 * rejects the screen if it stays open. keepRecording writes the screen's clicks to the vault file,
 * and only after that can stored read them back.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "secret/picturebox.h"
#include "secret/sshowgraph.h"
#include "shell/mainformfields.h"
#include "shell/messagebox.h"
#include "shell/termination.h"
#include "tempdir.h"
#include "vault/decoys.h"
#include "vault/encryptdecrypt.h"
#include "vault/inifile.h"
#include "vault/secretstore.h"
#include "vault/vaultlayout.h"

// A vault folder, a picture, and the click-secret screen shown modally the
// way its callers show it, with an action run inside its loop.
class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        fields.AppDir = folder.path();
        setMessageSeamForTesting([this](const MessageRecord& record) {
            messages.push_back(record);
            return answer;
        });
        // Each call returns 7919 more than the last, starting at 7919 in a fresh fixture, so the
        // decoys depend only on the order of the calls.
        setDecoyClockForTesting([this] { return decoySeed += 7919; });
    }

    void TearDown() override
    {
        setMessageSeamForTesting(nullptr);
        setDecoyClockForTesting(nullptr);
        // Clearing a requested termination stops a case that said yes to the quit question from
        // ending the next test.
        resetTerminationForTesting();
    }

    QString makePicture(const QString& name, QSize size) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = folder.file(name);
        // The file is saved as BMP whatever suffix `name` has.
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }

    // Stores what the screen recorded, as the setup dialog's OK does.
    void keepRecording(const TShowGraph& screen) const
    {
        TIniFile ini(vault::vaultPath(fields.AppDir));
        WriteClickSecret(ini, screen.Recorded);
        ini.UpdateFile();
    }

    std::string stored(const std::string& key) const
    {
        const TIniFile ini(vault::vaultPath(fields.AppDir));
        // Keys are stored encrypted, so the lookup encrypts `key` and decrypts the value it finds.
        return DecryptText(ini.ReadEntry(vault::SecretSection(), EncryptText(key)));
    }

    // A press through the window, at a point of the picture.
    static void press(TShowGraph& screen, QPoint inPicture)
    {
        // mapTo turns the picture point into the screen's coordinates, and the click goes through
        // the window handle, the way a real press arrives.
        QTest::mouseClick(
            screen.windowHandle(), Qt::LeftButton, {}, screen.Image1->mapTo(&screen, inPicture));
    }

    void showModally(
        TShowGraph& screen, const QString& mode, const QString& picture, const std::function<void()>& act)
    {
        screen.Mode = mode;
        screen.ImagePath = picture;
        bool acted = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // If `act` never closes the screen, after 10 seconds this records a failure and rejects
        // the screen, so the test does not hang.
        QObject::connect(&watchdog, &QTimer::timeout, [&screen] {
            ADD_FAILURE() << "the screen did not close";
            screen.done(QDialog::Rejected);
        });
        // A zero-delay timer fires only once ExecModal's loop is running, so `act` sees the screen
        // already shown; `acted` proves that it ran.
        QTimer::singleShot(0, &screen, [&] {
            acted = true;
            act();
        });
        watchdog.start(10000);
        ExecModal(screen);
        EXPECT_TRUE(acted);
        EXPECT_FALSE(screen.isVisible());
    }

    // Clicks the points, then ends the showing the given way.
    void clickThenEnd(TShowGraph& screen, const QString& mode, const QString& picture,
        const std::vector<QPoint>& points, const std::function<void(TShowGraph&)>& end)
    {
        showModally(screen, mode, picture, [&] {
            for (const QPoint& p : points)
                press(screen, p);
            end(screen);
        });
    }

    // Escape goes through the window handle, the way a user ends the showing.
    static void escape(TShowGraph& screen) { QTest::keyClick(screen.windowHandle(), Qt::Key_Escape); }

    TestFolder folder;
    MainFormFields fields;
    std::vector<MessageRecord> messages;
    // Every message box gets this answer, so a test sets it before the question appears.
    MsgResult answer = MsgResult::Ok;
    std::uint32_t decoySeed = 0;
};
