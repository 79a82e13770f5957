/*
 * Keeps the edits of a text as steps in one list, where done_ divides those that can be undone
 * from those that can be redone. Undo and Redo only move that border and return the step: the
 * caller applies it, and must make sure beforehand that there is one.
 */
#include "qire/window/paste_history.h"

#include <algorithm>

namespace qire {

std::size_t PasteStep::Bytes() const
{
    std::size_t bytes = 0;
    for (const PasteEdit& edit : edits)
        bytes += edit.removed.size() + edit.inserted.size();
    return bytes;
}

void PasteHistory::Add(PasteStep step)
{
    while (steps_.size() > done_) {
        held_ -= steps_.back().Bytes();
        steps_.pop_back();
    }
    // The older steps go as well, since their positions no longer fit a text changed by a step
    // that is not kept.
    if (step.Bytes() > budget_) {
        Clear();
        return;
    }
    // Typing joins the last step if it continues where that one ended: "a" at 5 and then "b" at 6
    // become one step "ab".
    const bool join = joinable_ && step.typing && done_ > 0 && steps_.back().typing && step.edits.size() == 1 &&
                      steps_.back().edits.size() == 1 && steps_.back().positionAfter == step.positionBefore &&
                      step.edits.front().position ==
                          steps_.back().edits.front().position + steps_.back().edits.front().inserted.size();
    held_ += step.Bytes();
    joinable_ = step.typing && step.edits.size() == 1;
    if (join) {
        PasteStep& last = steps_.back();
        last.edits.front().inserted += step.edits.front().inserted;
        last.anchorAfter = step.anchorAfter;
        last.positionAfter = step.positionAfter;
    } else {
        steps_.push_back(std::move(step));
        ++done_;
    }
    while (!steps_.empty() && (steps_.size() > maxSteps_ || held_ > budget_)) {
        held_ -= steps_.front().Bytes();
        steps_.pop_front();
        --done_;
    }
}

std::size_t PasteHistory::Reach() const
{
    std::size_t reach = 0;
    for (const PasteStep& step : steps_) {
        for (const PasteEdit& edit : step.edits)
            reach = std::max(reach, edit.position + std::max(edit.removed.size(), edit.inserted.size()));
        reach = std::max({reach, step.anchorBefore, step.positionBefore, step.anchorAfter, step.positionAfter});
    }
    return reach;
}

void PasteHistory::Clear()
{
    steps_.clear();
    done_ = 0;
    held_ = 0;
    joinable_ = false;
}

const PasteStep& PasteHistory::Undo()
{
    joinable_ = false;
    return steps_[--done_];
}

const PasteStep& PasteHistory::Redo()
{
    joinable_ = false;
    return steps_[done_++];
}

}  // namespace qire
