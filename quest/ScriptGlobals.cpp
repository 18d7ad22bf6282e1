// The table of the script interface: the 69 Lua globals in registration order,
// each bound to the scene operation of the same name.
#include <string>
#include <type_traits>
#include <utility>

#include "quest/CQuest.h"
#include "quest/LuaMethodBinding.h"

namespace {
template <class R, class... A>
constexpr int ArgCount(R (CQuest::*)(A...))
{
    return static_cast<int>(sizeof...(A));
}

template <class R, class... A>
constexpr bool Answers(R (CQuest::*)(A...))
{
    return !std::is_void_v<R>;
}

// Calls the member with the first N converted arguments; a void member answers "".
template <auto Member, size_t... I>
std::string Invoke(CQuest& scene, const std::string* args, std::index_sequence<I...>)
{
    if constexpr (Answers(Member))
        return (scene.*Member)(args[I]...);
    else
        return (scene.*Member)(args[I]...), std::string();
}

template <auto Member>
std::string Call(CQuest& scene, const std::string* args)
{
    return Invoke<Member>(scene, args, std::make_index_sequence<ArgCount(Member)>());
}

// One row: the member's arity and result kind are read from its type.
template <auto Member>
constexpr SScriptGlobal Global(const char* name)
{
    static_assert(ArgCount(Member) <= SScriptGlobal::kMaxArgs, "a script global reads at most four strings");
    return {name, ArgCount(Member), Answers(Member), &Call<Member>};
}

#define QM_GLOBAL(Name) Global<&CQuest::Name>(#Name)

// Virtual members (DeleteObj, ModalTextMessage, PickObj) are called through
// the scene's virtual table, so a derived scene's override answers.
constexpr SScriptGlobal kScriptGlobals[] = {
    QM_GLOBAL(GetHandName),      QM_GLOBAL(InitMiniGame),   QM_GLOBAL(DelayAction),     QM_GLOBAL(DeleteObj),
    QM_GLOBAL(ShowFilm),         QM_GLOBAL(AddHogTool),     QM_GLOBAL(AddHogTask),      QM_GLOBAL(Collect),
    QM_GLOBAL(AddItem),          QM_GLOBAL(GetCurHog),      QM_GLOBAL(AttachController), QM_GLOBAL(ShowTutorConfirm),
    QM_GLOBAL(PickObj),          QM_GLOBAL(CatchObj),       QM_GLOBAL(PutObj),          QM_GLOBAL(OnMiniFinish),
    QM_GLOBAL(SetValue),         QM_GLOBAL(GetValue),       QM_GLOBAL(SetViewValue),    QM_GLOBAL(GetViewValue),
    QM_GLOBAL(QuestTalk),        QM_GLOBAL(AcquireItem),    QM_GLOBAL(PushMessage),     QM_GLOBAL(MoveLift),
    QM_GLOBAL(SetViewEffect),    QM_GLOBAL(SetModel),       QM_GLOBAL(SetModelRender),  QM_GLOBAL(AddTextFrase),
    QM_GLOBAL(ScrollText),       QM_GLOBAL(Animate),        QM_GLOBAL(NextAnim),        QM_GLOBAL(Terminate),
    QM_GLOBAL(Revert),           QM_GLOBAL(ToDiary),        QM_GLOBAL(PlaySound),       QM_GLOBAL(SetText),
    QM_GLOBAL(SetMusic),         QM_GLOBAL(PlaceTo),        QM_GLOBAL(PutToCont),       QM_GLOBAL(SetAnimator),
    QM_GLOBAL(SetAnimation),     QM_GLOBAL(SetEffect),      QM_GLOBAL(Exist),           QM_GLOBAL(RunGlobal),
    QM_GLOBAL(RunGlobalView),    QM_GLOBAL(Show),           QM_GLOBAL(ClearDiary),      QM_GLOBAL(OpenView),
    QM_GLOBAL(OpenViewShot),     QM_GLOBAL(CloseView),      QM_GLOBAL(SetCenter),       QM_GLOBAL(GlueOn),
    QM_GLOBAL(HogReplace),       QM_GLOBAL(RunEffect),      QM_GLOBAL(ModalTextMessage), QM_GLOBAL(PushFromHand),
    QM_GLOBAL(ShowProf),         QM_GLOBAL(AddLoopSound),   QM_GLOBAL(StopLoopSound),   QM_GLOBAL(SoundEvent),
    QM_GLOBAL(AddProfFrase),     QM_GLOBAL(AddPage),        QM_GLOBAL(ShowDiary),       QM_GLOBAL(LinkToAnim),
    QM_GLOBAL(Activise),         QM_GLOBAL(CloseAnimation), QM_GLOBAL(ShowAnimItem),    QM_GLOBAL(ShowFilmDouble),
    QM_GLOBAL(DeleteView),
};

#undef QM_GLOBAL

static_assert(std::size(kScriptGlobals) == 69, "the script interface has 69 globals");
} // namespace

const SScriptGlobal* ScriptGlobals() { return kScriptGlobals; }

int ScriptGlobalCount() { return static_cast<int>(std::size(kScriptGlobals)); }
