/*
 * Models the row of photo slots for one template. m_images holds the filled slots in order.
 * m_leaving holds slots whose slide-out is still running; they still count in m_slotCount. The
 * view calls removeImageInSlot, which emits slotLeaving. The view then reports slideOutFinished
 * and reorderFinished. That second call may add an empty slot and updates the process button.
 * Signals tell the view what to change. When the button logic forbids more photos,
 * continueRequested fires once.
 */
#include "SelectionStrip.h"

#include "Catalogue/Template.h"

#include <algorithm>

SelectionStrip::SelectionStrip(QObject *parent) : SelectionStrip(Options(), parent) {}

SelectionStrip::SelectionStrip(Options options, QObject *parent)
    : QObject(parent), m_options(options), m_morePhotoAllowed(options.morePhotoAllowedAtStart) {}

SelectionStrip::~SelectionStrip() = default;

// The cap is written into the shared template itself, so every holder of it sees the cap.
void SelectionStrip::setTemplate(std::shared_ptr<Template> rulesTemplate) {
    m_template = std::move(rulesTemplate);
    if (m_template && m_template->mphotos() > maximumPhotos)
        m_template->setMphotos(maximumPhotos);
}

// An mphotosstrong of 0 or less, or no template at all, means the flexible mode.
bool SelectionStrip::isFixedMode() const {
    return m_template && m_template->mphotosstrong() >= 1;
}

qint32 SelectionStrip::limit() const {
    if (!m_template)
        return 0;
    return isFixedMode() ? m_template->mphotosstrong() : m_template->mphotos();
}

// Fixed mode opens all required slots at once; the flexible mode starts with one empty slot and
// grows.
void SelectionStrip::reloadSlots() {
    m_images.clear();
    m_leaving.clear();
    m_pendingAnimations = 0;
    m_slotCount = isFixedMode() ? m_template->mphotosstrong() : 1;
    emit slotsReset(m_slotCount);
}

// Leaving slots are skipped. Sorting matters: with leaving {2,1} and index 1, slot 1 moves to 2,
// then 2 moves to 3. Unsorted, it would stop at 2, a leaving slot.
int SelectionStrip::slotForImage(qsizetype index) const {
    int slot = int(index);
    QList<int> leaving = m_leaving;
    std::sort(leaving.begin(), leaving.end());
    for (int gone : leaving) {
        if (gone <= slot)
            ++slot;
    }
    return slot;
}

// The inverse of slotForImage. For example, with leaving {1}, slot 3 is index 3 - 1 = 2. An empty
// trailing slot gives none.
std::optional<qsizetype> SelectionStrip::imageIndexForSlot(int slot) const {
    if (slot < 0 || slot >= m_slotCount || m_leaving.contains(slot))
        return std::nullopt;
    const auto before =
        std::count_if(m_leaving.begin(), m_leaving.end(), [slot](int gone) { return gone < slot; });
    const qsizetype index = slot - before;
    if (index >= m_images.size())
        return std::nullopt;
    return index;
}

SelectionStrip::AddResult SelectionStrip::addImage(const Image &image) {
    if (m_options.guardsAnimations && isAnimating())
        return AddResult::Animating;
    // A slot that holds no name would count towards the slots but not the selection.
    if (image.name().isEmpty())
        return AddResult::Nameless;
    if (!m_morePhotoAllowed)
        return AddResult::OverLimit;
    // If the next free slot is at or past m_slotCount, every slot is filled or leaving.
    const int slot = slotForImage(m_images.size());
    if (slot >= m_slotCount)
        return AddResult::NoEmptySlot;
    m_images.append(image);
    emit slotFilled(slot, image);
    // With mphotos 3: one slot, then an add makes 2, then 3. The third add reaches the limit and
    // appends nothing.
    if (!isFixedMode() && m_images.size() != limit())
        appendEmptySlot();
    return AddResult::Added;
}

void SelectionStrip::appendEmptySlot() {
    // m_slotCount includes leaving slots, so a running slide-out can also stop the append.
    if (m_slotCount >= limit())
        return;
    ++m_slotCount;
    emit slotAppended(m_slotCount - 1);
}

QList<Image> SelectionStrip::namedImages() const {
    QList<Image> named;
    for (const Image &image : m_images) {
        if (!image.name().isEmpty())
            named.append(image);
    }
    return named;
}

// Fixed with strong 2: two named records show the button and forbid more, which continues.
// Flexible with mphotos 3: 1 or 2 named show the button and allow more; 3 shows the button and
// continues; 0 hides it. Without either count, the button stays hidden and more is allowed.
void SelectionStrip::updateProcessButton() {
    const qint32 strong = m_template ? m_template->mphotosstrong() : 0;
    const qint32 most = m_template ? m_template->mphotos() : 0;
    const qsizetype added = m_images.size();
    const qsizetype named = namedImages().size();
    bool visible = false;
    bool more = true;
    if (strong >= 1) {
        const bool complete = added == strong && named == added;
        visible = complete;
        more = !complete;
    } else if (most >= 1) {
        if (named >= 1 && named < most) {
            visible = true;
            more = true;
        } else {
            visible = named == most;
            more = named == 0;
        }
    }
    setIsButtonProcessVisible(visible);
    setIsMorePhotoAllowed(more);
}

void SelectionStrip::setIsButtonProcessVisible(bool visible) {
    // Nothing is emitted unless the value changes.
    if (visible == m_processVisible)
        return;
    m_processVisible = visible;
    emit processButtonVisibilityChanged(visible);
}

void SelectionStrip::setIsMorePhotoAllowed(bool allowed) {
    if (allowed == m_morePhotoAllowed)
        return;
    // Stored before the continuation, so that anything it sets off sees the strip full and
    // cannot continue a second time.
    m_morePhotoAllowed = allowed;
    if (!allowed)
        emit continueRequested();
}

// The record leaves m_images at once, but its slot stays counted until slideOutFinished.
bool SelectionStrip::removeImageInSlot(int slot) {
    if (m_options.guardsAnimations && isAnimating())
        return false;
    const std::optional<qsizetype> index = imageIndexForSlot(slot);
    if (!index)
        return false;
    m_images.removeAt(*index);
    m_leaving.append(slot);
    ++m_pendingAnimations;
    emit slotLeaving(slot);
    return true;
}

void SelectionStrip::slideOutFinished(int slot) {
    // A slot that is not leaving, such as a second finish for the same slot, is ignored.
    if (!m_leaving.removeOne(slot))
        return;
    // Leaving slots above the finished one shift down by one: leaving {1,3}, with 1 finished,
    // becomes {2}.
    for (int &gone : m_leaving) {
        if (gone > slot)
            --gone;
    }
    --m_slotCount;
    emit slotsMoved(slot);
}

void SelectionStrip::reorderFinished() {
    // A slot is appended in fixed mode to replace the removed one, when no slot is left, or when
    // the strip was full. The limit check in appendEmptySlot stops any overflow.
    if (isFixedMode() || m_slotCount == 0 || !m_morePhotoAllowed)
        appendEmptySlot();
    updateProcessButton();
    // The count never drops below zero, even if a call comes without a removal.
    if (m_pendingAnimations > 0)
        --m_pendingAnimations;
}
