// The paste box's undo history. A step is one or more replacements of the
// content with the cursor before and after, so that a paste and the line
// breaks its separators became are taken back together. Typed characters
// that follow each other join one step. The history is bounded in steps
// and in the bytes it holds (text taken out and put in): past either, the
// oldest steps go; a step bigger than the whole budget cannot be undone and
// the history starts anew after it.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace qire {

struct PasteEdit {
    std::size_t position = 0;
    std::string removed;
    std::string inserted;
};

struct PasteStep {
    std::vector<PasteEdit> edits;  // in the order they were made
    std::size_t anchorBefore = 0;
    std::size_t positionBefore = 0;
    std::size_t anchorAfter = 0;
    std::size_t positionAfter = 0;
    bool typing = false;  // text typed (or decoded) at the cursor, nothing taken out

    std::size_t Bytes() const;
};

class PasteHistory {
public:
    PasteHistory(std::size_t maxSteps, std::size_t byteBudget) : maxSteps_(maxSteps), budget_(byteBudget) {}

    // A step just made: the steps that could be redone are dropped.
    void Add(PasteStep step);
    // Typing that follows starts a step of its own (the cursor moved).
    void EndTyping() { joinable_ = false; }
    void Clear();
    // The first position that no step's edits or cursors reach: text from
    // there on can change outside the history and leave its steps true.
    std::size_t Reach() const;

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    std::size_t UndoSteps() const { return done_; }
    // The step to take back, or to make again; the caller applies it.
    const PasteStep& Undo();
    const PasteStep& Redo();

private:
    std::size_t maxSteps_;
    std::size_t budget_;
    std::deque<PasteStep> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) can be undone, the rest redone
    std::size_t held_ = 0;  // bytes held by all steps
    bool joinable_ = false;
};

}  // namespace qire
