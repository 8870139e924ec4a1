/*
 * Turns the events of a game update into message slots, status lines and console text.
 * reportGameEvents hands them in order to report, which shows most at once but for a moved eye or
 * a restarted level only sets a flag in FrameReports. The frame loop acts on those flags later,
 * taking the intro flag through takeLevelIntro and clearing eyeMoved itself.
 */
#include "app/game_reports.h"

#include <iostream>
#include <string>

#include "hud/hud_texts.h"
#include "hud/message_styles.h"

namespace {

// Any kind other than freeze and bomb gets the Rambo text, so a new kind needs its own case.
const char* pickUpText(ItemKind kind) {
    switch (kind) {
        case FreezeItem: return "Enemy-Freeze Item eingesammelt.";
        case BombItem: return "Bomb Item eingesammelt.";
        default: return "Rambo Item eingesammelt.";
    }
}

// The fallback here is the freeze text, unlike in pickUpText.
const char* effectEndText(ItemKind kind) {
    return kind == RamboItem ? "Rambo-Item Effekt vorbei." : "Enemy-Freeze Effekt vorbei.";
}

void reportHit(HitCause cause) {
    std::cout << std::endl << std::endl;
    if (cause == HitCause::Enemy) {
        std::cout << "You were hit by an enemy and died. Better luck next time ;-)" << std::endl;
        setMessage("You were hit by an enemy.", deathMessage);
    } else {
        std::cout << "You were hit by a bomb you put down yourself! Don't worry, this can happen to anyone. "
                     "Better luck next time."
                  << std::endl;
        setMessage("You were hit by a bomb.", deathMessage);
    }
}

// The winning kill shows no kill line: the win picture follows at once.
void report(const GameEvent& event, FrameReports& reports) {
    switch (event.kind) {
        case GameEventKind::CountersDue:
            // The meaning of a, b and c depends on the event's kind; here they are bombs lying,
            // bomb limit and enemies left.
            showBombCounter(event.a, event.b);
            showEnemyCounter(event.c);
            break;
        case GameEventKind::EyeMoved: reports.eyeMoved = true; break;
        // An a of 1 means the danger zone, any other value a fall. The literals break after \xFC
        // because the c that follows is a hex digit and would join the escape.
        case GameEventKind::BackToStart:
            // Latin-1: "\xFC" is the u-umlaut.
            showStatus(event.a == 1 ? "Gefahrenzone ber\xFChrt: zur\xFC" "ck zum Start."
                                    : "Aus der Welt gefallen: zur\xFC" "ck zum Start.");
            break;
        case GameEventKind::ItemPickedUp:
            showStatus(pickUpText(event.item));
            if (event.item == BombItem)
                setMessage("Du kannst jetzt " + std::to_string(event.a) + " Bomben gleichzeitig legen.",
                           bombLimitMessage);
            break;
        case GameEventKind::EffectCountdown: setMessage(std::to_string(event.a), countdownMessage); break;
        case GameEventKind::EffectEnded: showStatus(effectEndText(event.item)); break;
        case GameEventKind::LevelRestarted: reports.levelIntroPending = true; break;
        case GameEventKind::EnemyKilled:
            if (event.b == 0) setMessage("You killed an enemy.", killMessage);
            break;
        case GameEventKind::PlayerHit: reportHit(event.cause); break;
        case GameEventKind::GameWon:
            std::cout << std::endl << std::endl;
            std::cout << "Well done, you nuked all enemies out. Good job! See you again soon." << std::endl;
            break;
    }
}

}  // namespace

void reportGameEvents(const GameEvents& events, FrameReports& reports) {
    for (int i = 0; i < events.count; ++i) report(events.items[i], reports);
}

bool takeLevelIntro(FrameReports& reports) {
    if (!reports.levelIntroPending) return false;
    // Cleared on taking, so several restarts before one call still give a single intro.
    reports.levelIntroPending = false;
    return true;
}

void showBombCounter(int lying, int limit) {
    // One bomb lying with a limit of 3 gives "%1/3".
    setMessage("%" + std::to_string(lying) + "/" + std::to_string(limit), bombCounterMessage);
}

void showEnemyCounter(int left) { setMessage("&x" + std::to_string(left), enemyCounterMessage); }
