#pragma once

#include "Catalogue/Image.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class Template;

// The rules of the numbered strip of photos chosen for a template of several: its slots (a
// fixed count, or one more than the photos up to a maximum), which photo fills which slot,
// whether the process button shows and more photos may come, the automatic continuation when
// the selection completes, and a removal in two animated steps (the slot slides out, then the
// later slots move up). No widgets: a screen draws the slots from the signals and reports the
// end of each animation, so tests can end them when they choose. Main thread.
class SelectionStrip : public QObject {
    Q_OBJECT

public:
    // An up-to template never takes more photos than this.
    static constexpr qint32 maximumPhotos = 10;

    enum class AddResult {
        Added,
        // A removal is being animated (with the guard on): nothing happened.
        Animating,
        // No more photos are allowed: the over-limit alert's case.
        OverLimit,
        // A photo without a store name never takes a slot.
        Nameless,
        // More photos are allowed but no empty slot is left.
        NoEmptySlot
    };

    struct Options {
        // Additions and removals are refused while a removal is animated.
        bool guardsAnimations = true;
        bool morePhotoAllowedAtStart = true;
    };

    explicit SelectionStrip(QObject *parent = nullptr);
    explicit SelectionStrip(Options options, QObject *parent = nullptr);
    ~SelectionStrip() override;

    // The template the rules read; an up-to maximum above 10 is written back as 10. None counts
    // as a template of no photos.
    std::shared_ptr<Template> rulesTemplate() const { return m_template; }
    void setTemplate(std::shared_ptr<Template> rulesTemplate);
    // The template's count of photos when it is 1 or more (fixed mode).
    bool isFixedMode() const;
    // L: the fixed count, or the up-to maximum.
    qint32 limit() const;

    // An empty strip: the fixed count of empty slots, or one.
    void reloadSlots();
    // Puts the photo into the next empty slot; in the up-to mode an empty slot follows while the
    // maximum is not reached. The process rule is applied by updateProcessButton().
    AddResult addImage(const Image &image);
    // The process-button rule: the visibility first, then whether more photos may come; each
    // acts on a change only, and more photos turning disallowed asks for the continuation.
    void updateProcessButton();
    // Starts the removal of the photo shown in that slot: false, and nothing changes, for an
    // empty slot, one already leaving, or while animating with the guard on.
    bool removeImageInSlot(int slot);
    // The slot that was leaving has slid out: it goes, the later slots move one place left.
    void slideOutFinished(int slot);
    // The later slots have moved: the empty slot the rules want is appended and the rule
    // applied again.
    void reorderFinished();

    // The chosen photos, in slot order.
    QList<Image> images() const { return m_images; }
    // Those with a store name, for the hand-off.
    QList<Image> namedImages() const;
    int slotCount() const { return m_slotCount; }
    // The slot that shows the photo of that index.
    int slotForImage(qsizetype index) const;
    // The index of the photo a slot shows; none for an empty or leaving slot.
    std::optional<qsizetype> imageIndexForSlot(int slot) const;
    QList<int> leavingSlots() const { return m_leaving; }

    bool isButtonProcessVisible() const { return m_processVisible; }
    bool isMorePhotoAllowed() const { return m_morePhotoAllowed; }
    bool isAnimating() const { return m_pendingAnimations > 0; }

signals:
    // Every slot was dropped and `count` empty ones made, numbered 1 on.
    void slotsReset(int count);
    // An empty slot numbered slot + 1 was appended at the end.
    void slotAppended(int slot);
    void slotFilled(int slot, const Image &image);
    // The slot's photo was removed: slide it out, then call slideOutFinished(slot).
    void slotLeaving(int slot);
    // The leaving slot is gone: move every slot from `slot` on to its place and number (index
    // + 1), then call reorderFinished().
    void slotsMoved(int slot);
    void processButtonVisibilityChanged(bool visible);
    // The selection has just become complete: go on as the process button would.
    void continueRequested();

private:
    void setIsButtonProcessVisible(bool visible);
    void setIsMorePhotoAllowed(bool allowed);
    // addEmptyButton: one more empty slot, unless the strip holds L slots already.
    void appendEmptySlot();

    Options m_options;
    std::shared_ptr<Template> m_template;
    QList<Image> m_images;
    int m_slotCount = 0;
    QList<int> m_leaving;
    int m_pendingAnimations = 0;
    bool m_processVisible = false;
    bool m_morePhotoAllowed = true;
};
