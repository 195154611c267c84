import QtQuick
import QtWebEngine

// The web view of the sign-in window. Its profile "signin" keeps cookies on disk (in a private
// folder), so a site signed in once stays signed in for the next app. A main-frame navigation
// to the app's callback scheme is caught (and never loaded: the engine refuses schemes it does
// not know, and hands none to outside programs); a frame inside the page that goes there is
// blocked and ignored. Other addresses must pass `allow`.
WebEngineView {
    id: view
    // The private folder that holds the profile.
    required property string storage
    // Whether an address may be shown.
    property var allow: function (address) { return false }
    // The service's pages sent the window to the callback address.
    signal caught(url callback)

    profile: WebEngineProfile {
        storageName: "signin"
        offTheRecord: false
        persistentStoragePath: view.storage
        cachePath: view.storage + "/cache"
        persistentCookiesPolicy: WebEngineProfile.AllowPersistentCookies
    }
    settings.javascriptCanOpenWindows: false
    settings.localContentCanAccessFileUrls: false
    settings.localContentCanAccessRemoteUrls: false
    settings.unknownUrlSchemePolicy: WebEngineSettings.DisallowUnknownUrlSchemes

    onNavigationRequested: function (request) {
        if (/^tamsor-ai:/i.test(request.url.toString())) {
            request.reject()
            if (request.isMainFrame)
                view.caught(request.url)
            return
        }
        if (!view.allow(request.url))
            request.reject()
    }
    // The engine does not know the callback scheme, so it never loads it; the main frame's
    // attempt shows here (started, or failed at once after a redirect), where it is caught.
    // Frames inside the page report no loading, so theirs end nowhere.
    onLoadingChanged: function (info) {
        if (/^tamsor-ai:/i.test(info.url.toString())) {
            view.stop()
            view.caught(info.url)
        }
    }
    // A sign-in page that asks for a pop-up gets it in this window.
    onNewWindowRequested: function (request) {
        if (view.allow(request.requestedUrl))
            view.url = request.requestedUrl
    }
    onFeaturePermissionRequested: function (origin, feature) {
        view.grantFeaturePermission(origin, feature, false)
    }
}
