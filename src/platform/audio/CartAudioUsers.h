#pragma once

#include <QString>
#include <QStringList>

class cCartCatalogue;

// The carts whose audio leads through a name the store is about to replace or remove: a record
// that names the file itself, a link to it, a chain of links, a link through a linked folder.
// Such a cart would go silent, or play other audio, with nobody told. A hard link is no such
// cart: it is the file under a name of its own, and outlives the name.
namespace CartAudioUsers {

// The file a record names as a path: a bare name lies in the store's folder.
QString pathIn(const QString& audioFolder, const QString& file);

// Each name that is there with the carts, other than those the change itself rewrites, whose
// audio leads through it, as the reason the change is refused; empty when there is none.
QString refusal(const cCartCatalogue& catalogue, const QString& audioFolder,
                const QStringList& names, const QStringList& rewritten);

} // namespace CartAudioUsers
