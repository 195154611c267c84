import QtQuick
import QtWebEngine

// The web view of the in-app browser, in a private profile that keeps nothing on disk. It
// only goes to addresses `allow` accepts; other links, pop-ups and permission requests are
// refused. Loaded only while the browser is shown: a page costs a few hundred megabytes.
WebEngineView {
    id: view
    // Whether an address may be shown.
    property var allow: function (address) { return false }
    // The address the browser opened with, to return to when there is no page to go back to.
    property url home

    profile: WebEngineProfile {
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }
    settings.javascriptCanOpenWindows: false
    settings.localContentCanAccessFileUrls: false
    settings.localContentCanAccessRemoteUrls: false
    // Links to other schemes (mailto:, app callbacks, ...) never hand off to outside programs.
    settings.unknownUrlSchemePolicy: WebEngineSettings.DisallowUnknownUrlSchemes

    onNavigationRequested: function (request) {
        if (!view.allow(request.url))
            request.reject()
    }
    // Some pages (about:blank) load without asking: once one has loaded, step back off it.
    onLoadingChanged: function (info) {
        if (!view.loading && view.url.toString() !== "" && !view.allow(view.url)) {
            if (view.canGoBack)
                view.goBack()
            else
                view.url = view.home
        }
    }
    // A link that asks for a new window opens here instead.
    onNewWindowRequested: function (request) {
        if (view.allow(request.requestedUrl))
            view.url = request.requestedUrl
    }
    onFeaturePermissionRequested: function (origin, feature) {
        view.grantFeaturePermission(origin, feature, false)
    }
}
