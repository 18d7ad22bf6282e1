#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/util/ICallBack.h"
#include "scene/entities/CEntity.h"
#include "minigames/MiniGameUtil.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMiniPiano;
class TSoundInstance;

// A key of the piano puzzle, made in code from a "clav" layer of the piano's
// picture and owned by the view's entity list (not saved). A press lights it
// (its light entities show) and starts a fresh instance of its note; it goes
// dark by itself after 0.45 s while the note rings on. The end of its latest
// note tells the piano that the phrase may be over. Main thread only: the
// note ends reach it through the piano's update.
class CMiniPianoKey : public CEntity {
    QM_CLASS(CMiniPianoKey, CEntity)
public:
    CMiniPianoKey(const std::string& id, CMiniPiano* piano, CVisual* visual);
    ~CMiniPianoKey() override;

    // Plays the key once the piano is started, outside its demonstration.
    bool OnClick(int x, int y) override;
    bool OnHover(int a, int b, int x, int y) override;
    // Goes dark after 0.45 s lit; deletes the notes that have ended.
    void Update(float dt) override;

    // Lights or darkens the key. withSound: pressing fades the note still
    // ringing (0.5 s) and starts a new one; releasing fades the ringing note (0.2 s).
    virtual void SetPressed(bool on, bool withSound);
    // The end of one of the piano's notes: a note of this key that ended is
    // cleaned up; when it was the key's latest note the piano hears of it first.
    void OnSoundEnd(TSoundInstance* note);

    // The lights shown while pressed, held weakly: a light may leave the view.
    void AddLight(CEntity* light) { lights.emplace_back(light); }
    const std::vector<TPiece<CEntity>>& GetLights() const { return lights; }
    const std::string& GetSoundName() const { return soundName; }
    bool IsPressed() const { return pressed; }
    bool IsHovered() const { return hovered; }
    CHighlight* GetHighlight() const { return highlight.get(); }
    // The key's latest note while it may ring out to its end; null when none.
    TSoundInstance* GetLatestNote() const { return playing.empty() ? nullptr : playing.back().get(); }
    size_t CountFading() const { return fading.size(); }
    size_t CountEnded() const { return ended.size(); }

protected:
    CMiniPianoKey(const std::string& id, CMiniPiano* piano, CVisual* visual, std::string sound);

    CMiniPiano* piano;
    std::vector<TPiece<CEntity>> lights;

private:
    // Every ringing note fades to silence over the time and moves to fading.
    void FadePlaying(float seconds);

    std::unique_ptr<CHighlight> highlight;
    bool hovered = false;
    bool pressed = false;
    std::vector<std::unique_ptr<TSoundInstance>> playing;
    std::vector<std::unique_ptr<TSoundInstance>> fading;
    std::vector<std::unique_ptr<TSoundInstance>> ended;
    std::string soundName;
    float pressTime = 0;
};

// A black key ("bclav" layer): pressed, its own picture hides and only its light shows.
class CMiniPianoKeyBlack : public CMiniPianoKey {
    QM_CLASS(CMiniPianoKeyBlack, CMiniPianoKey)
public:
    CMiniPianoKeyBlack(CVisual* visual, const std::string& id, CMiniPiano* piano);
    void SetPressed(bool on, bool withSound) override;
};

// The piano's replay button (layer "button"): plays the current melody again.
class CMiniPianoNotes : public CEntity {
public:
    CMiniPianoNotes(const std::string& id, CMiniPiano* piano, CVisual* visual);
    ~CMiniPianoNotes() override;

    bool OnClick(int x, int y) override;
    bool OnHover(int a, int b, int x, int y) override;
    void Update(float dt) override;

    CHighlight* GetHighlight() const { return highlight.get(); }

private:
    CMiniPiano* piano;
    std::unique_ptr<CHighlight> highlight;
    bool hovered = false;
};

// The piano puzzle ("MINIPIANO"; the view must be named "piano"): the piano
// plays the current melody by itself (the demonstration), then the player
// plays it back. A phrase is judged when its last note rings out: right, the
// next note sheet ("note1" .. "note6") shows and the next melody is
// demonstrated; wrong, the keys are reset. A wrong key shows "button2" and
// plays "stop". The sixth sheet completes the game. While it is open and
// started the music is turned down.
//
// The end of a note is heard by the audio device's end notice; the piano only
// queues it (under a lock) and acts on it in its next update, on the main thread.
class CMiniPiano : public CMiniGame {
    QM_CLASS(CMiniPiano, CMiniGame)
public:
    // The one end listener of every piano note.
    class SoundCallBack : public ICallBack {
    public:
        // The quest's loaded view "piano": the note's end is queued there.
        void OnEvent(void* note) override;
    };

    CMiniPiano(TXmlNode& element, IQuest* quest);
    ~CMiniPiano() override;

    // ---- view ----
    // The view, then its melodies: a piano rebuilt from its save plays them too.
    void Save(TXmlNode& element) override;
    bool OnMouseDown(int x, int y) override;
    // A solved piano plays freely: once won its keys still sound (no melody is
    // demonstrated or judged any more), so its presses are its own.
    bool TakesMoves() const override { return true; }
    // The queued note ends, then the demonstration's next note.
    void Update(float dt) override;
    void OnOpen() override;
    void OnClose() override;

    // ---- puzzle ----
    // Turns the music down, shows the piano and demonstrates the melody.
    void Init() override;
    // Shows every sheet and plays freely from then on; the caller finishes the game.
    bool OnSkip() override;

    // Demonstrates the current melody (nothing while one is demonstrated).
    void StartDemo();
    // Every key goes dark (ringing notes fade), the demonstration starts over
    // and "button2" hides.
    void ResetKeys();
    // The player clicked a key: it is recorded; a wrong or extra key shows "button2" and plays "stop".
    void OnKeyPlayed(CMiniPianoKey* key);
    // The latest note of a key rang out: the end of the demonstration or the judgement of the phrase.
    void OnNoteEnd(TSoundInstance* note);
    // Any thread: the note's end, handed to the next update.
    void QueueNoteEnd(TSoundInstance* note);

    bool IsDemo() const { return demo; }
    float GetDemoTimer() const { return demoTimer; }
    size_t GetCurrentMelody() const { return currentMelody; }
    size_t GetDemoPos() const { return demoPos; }
    const std::vector<std::vector<TPiece<CMiniPianoKey>>>& GetMelodies() const { return melodies; }
    const std::vector<TPiece<CMiniPianoKey>>& GetPlayed() const { return played; }
    CMiniPianoKey* FindKey(const std::string& id);
    // Every key of the view's entity list.
    std::vector<CMiniPianoKey*> GetKeys() const;

private:
    void MakeKeys();
    void MakeKey(const std::string& layer);
    CEntity* MakeLight(const std::string& layer);
    void ReadMelodies(TXmlNode& element);
    // Runs the note ends queued since the last update, once the quest is on top.
    void DrainNoteEnds();
    void ShowNextSheet();
    // Every sheet on the stand (a skip, or a piano built won).
    void ShowAllSheets();
    bool HasMelody() const { return currentMelody < melodies.size(); }
    bool PlayedMatches() const;

    // The keys are held weakly: any key may leave the view (a script, the
    // hand); one gone is passed over in the demonstration and can never be
    // played, so its melody is never played right.
    std::vector<std::vector<TPiece<CMiniPianoKey>>> melodies;
    bool demo = false;
    float demoTimer = 0;
    size_t currentMelody = 0;
    std::vector<TPiece<CMiniPianoKey>> played;
    size_t demoPos = 0;
    std::mutex endsLock;
    std::vector<TSoundInstance*> ends;
};

// Makes the piano's end listener the note's end listener.
void AttachPianoEndSync(TSoundInstance* note);
