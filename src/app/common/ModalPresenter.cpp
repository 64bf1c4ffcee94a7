/*
 * Owns the two process-wide subjects that carry requests to present or dismiss a modal, each
 * created on first use.
 */
#include "app/common/ModalPresenter.h"

namespace orvel::ModalPresenter {

const rx::PassthroughSubject<Modal>& presentModalPublisher() {
    static const rx::PassthroughSubject<Modal> subject;
    return subject;
}

const rx::PassthroughSubject<Unit>& dismissModalPublisher() {
    static const rx::PassthroughSubject<Unit> subject;
    return subject;
}

} // namespace orvel::ModalPresenter
