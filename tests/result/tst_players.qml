import QtQuick
import Tamsor.Shell
import QtTest
import QtMultimedia
import Tamsor.Result
import Tamsor.Service

// The song card, the film player and pictures from the shared cache, in the interface language
// of the run.
Item {
    id: root
    width: 700
    height: 760

    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: Lang.arabic
        LayoutMirroring.childrenInherit: true

        Rectangle {
            anchors.fill: parent
            color: Ink.paper
        }
        Column {
            x: 40
            y: 40
            width: parent.width - 80
            spacing: 40
            Song {
                id: song
                width: parent.width
                url: Qt.resolvedUrl("data/silence.wav")
            }
            Film {
                id: film
                width: parent.width
                height: 420
                source: Qt.resolvedUrl("data/no-such-video.mp4")
            }
            Image {
                id: picture
                cache: false
                source: Pictures.source(Qt.resolvedUrl("data/picture.png"))
            }
        }
    }

    TestCase {
        name: "Players"
        when: windowShown

        function test_songMakesItsPlayerOnTheFirstTap() {
            const button = findChild(song, "playButton")
            const icon = findChild(song, "playIcon")
            compare(song.player, null, "no player before a tap")
            compare(icon.name, "play.fill")

            mouseClick(button)
            verify(song.player !== null)
            compare(song.player.source, song.url)
            compare(song.playing, true)
            compare(icon.name, "pause.fill")
            const player = song.player

            mouseClick(button)
            compare(song.player, player, "the same player is kept")
            compare(song.playing, false)
            compare(icon.name, "play.fill")

            // Playback ending by itself (here: stopped) leaves the button as it was.
            mouseClick(button)
            compare(song.playing, true)
            song.player.stop()
            compare(song.playing, true)
            compare(icon.name, "pause.fill")
            mouseClick(button)
            compare(song.playing, false)
        }

        function test_songCardMirrorsInArabic() {
            const button = findChild(song, "playButton")
            const title = findChild(song, "songTitle")
            const buttonX = button.mapToItem(song, 0, 0).x
            const titleX = title.mapToItem(song, 0, 0).x
            if (Lang.arabic) {
                verify(buttonX > titleX, "button at the right edge")
                compare(title.text, "أغنيتك")
                compare(title.effectiveHorizontalAlignment, Text.AlignRight)
            } else {
                verify(buttonX < titleX)
                compare(title.text, "Your song")
            }
        }

        function test_filmStartsOnlyWhenAsked() {
            compare(film.player.playbackState, MediaPlayer.StoppedState)
            verify(findChild(film, "filmControls").visible)
            verify(findChild(film, "filmPosition"))
            verify(findChild(film, "filmMute"))
        }

        function test_picturesComeFromTheCache() {
            tryCompare(picture, "status", Image.Ready)
            compare(picture.sourceSize.width, 30)
            compare(picture.sourceSize.height, 20)
            verify(Pictures.has(Qt.resolvedUrl("data/picture.png")))
            compare(Pictures.source(Qt.resolvedUrl("data/not-a-picture.png")), "")
            compare(Pictures.source(Qt.resolvedUrl("data/missing.png")), "")
            compare(Pictures.source("https://example.com/picture.png"), "")
        }

        function test_screenshot() {
            wait(50)
            const image = grabImage(root)
            if (shotsDir !== "")
                image.save(shotsDir + "/players-" + Lang.current + ".png")
        }
    }
}
