/*
 * Runs an animator for a fixed number of equal time steps and writes its state as text.
 * TraceAnimator hooks the event observer, sets the animation, then updates and prints step by
 * step; events gather in a buffer that is emitted before the handle values of the same step. The
 * run changes the animator, so a second trace goes on from where the first ended.
 */
#include "animation/AnimatorTrace.h"

#include "animation/CAnimator.h"
#include "engine/util/StringUtil.h"

namespace {
std::vector<std::string> DefaultPaths(CAnimator& animator)
{
    std::vector<std::string> paths;
    for (int i = 0; i < animator.GetModelCount(); ++i) {
        CHandle* model = animator.GetModelAt(i);
        if (model->IsKindOf(CFloatHandle::ClassId()) || model->IsKindOf(CVectorHandle::ClassId())) {
            paths.push_back(model->GetName());
            // Skips the children of a model that is itself a value, so its name is its only path.
            continue;
        }
        for (const auto& [name, child] : model->GetChildren())
            if (child->IsKindOf(CFloatHandle::ClassId()) || child->IsKindOf(CVectorHandle::ClassId()))
                paths.push_back(model->GetName() + "." + name);
    }
    return paths;
}

void AppendValues(CAnimator& animator, const std::vector<std::string>& paths, std::string& out)
{
    // With the space put before each value, this makes the indent two spaces, as for the event
    // lines.
    out += " ";
    for (const std::string& path : paths)
        out.append(" ").append(FormatHandle(animator, path));
    out += "\n";
}
} // namespace

std::string FormatHandle(CAnimator& animator, const std::string& path)
{
    CHandle* h = animator.GetHandle(path);
    if (auto* v = SafeCast<CVectorHandle>(h)) {
        TVec2 p = v->Get();
        return Format("%s=(%g, %g)", path.c_str(), p.x, p.y);
    }
    if (auto* f = SafeCast<CFloatHandle>(h))
        return Format("%s=%g", path.c_str(), f->Get());
    return path + "=?";
}

std::string TraceAnimator(CAnimator& animator, const SAnimatorTrace& options)
{
    std::string out;
    std::string fired;
    auto observer = animator.eventObserver;
    // Installed before SetAnimation, so events fired while the animation is being set appear under
    // step 0.
    animator.eventObserver = [&fired](const CAnimator::CAnim& anim, const CAnimEvent& event) {
        fired += Format("  event %s/%s at %g\n", anim.GetName().c_str(), event.name.c_str(), event.time);
    };
    std::vector<std::string> paths = options.paths.empty() ? DefaultPaths(animator) : options.paths;
    if (!options.animation.empty())
        animator.SetAnimation(options.animation);
    out += "step 0 set " + options.animation + "\n" + fired;
    AppendValues(animator, paths, out);
    for (int i = 1; i <= options.steps; ++i) {
        fired.clear();
        animator.Update(options.dt);
        CAnimator::CAnim* current = animator.GetCurrentAnimation();
        out += Format("step %d anim=%s time=%g\n", i, animator.GetCurrentAnimationName().c_str(),
                      current ? current->time : 0.0f);
        out += fired;
        AppendValues(animator, paths, out);
    }
    // The lambda refers to the local fired, so it must not stay in the animator after the return.
    animator.eventObserver = observer;
    return out;
}
