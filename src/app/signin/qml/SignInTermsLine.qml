import QtQuick
import Orvel
import Orvel.Kit

// The terms line of the mobile-number step; a link first takes the focus from the number field.
TermsAndConditionsView {
    id: root

    required property SignInViewState viewState
    readonly property var texts: viewState.texts

    termsAgreeText: texts.termsAgree
    termsOfUseText: texts.termsOfUse
    privacyPolicyText: texts.privacyPolicy
    joiningText: texts.joining
    isUserOnboarding: false
    font: Theme.font(13, Font.Normal)
    links: TermsLinks {
        flavour: Theme.flavour
        termsUrl: root.texts.termsUrl
        privacyUrl: root.texts.privacyUrl
        termsArticleId: root.texts.termsArticleId
        privacyArticleId: root.texts.privacyArticleId
        onChatArticleRequested: articleId => root.viewState.openChatArticle(articleId)
    }
}
