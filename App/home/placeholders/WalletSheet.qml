import QtQuick

// Stands in for the wallet sheet until the account sheets are part of the app.
Placeholder {
    typeName: "WalletSheet"
}
