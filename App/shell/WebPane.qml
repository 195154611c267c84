import QtQuick
import QtWebEngine

// The web view of the in-app browser, in a private profile that keeps nothing on disk. It
// only goes to addresses `allow` accepts; other links, pop-ups and permission requests are
// refused. Loaded only while the browser is shown: a page costs a few hundred megabytes.
WebEngineView {
    id: view
    // Whether an address may be shown.
    property var allow: function (address) { return false }

    profile: WebEngineProfile {
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }
    settings.javascriptCanOpenWindows: false
    settings.localContentCanAccessFileUrls: false
    settings.localContentCanAccessRemoteUrls: false

    onNavigationRequested: function (request) {
        if (!view.allow(request.url))
            request.reject()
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
